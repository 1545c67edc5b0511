; Notes of known pitch, 20 frames each, one every 25 frames from frame 10:
; the four duties of pulse 1, pulse 2 at two periods, a long pulse period
; and the triangle at three periods (short enough that the output stage
; keeps its staircase from crossing zero between the peaks).
.include "sound_player.inc"

Events:
    EnableAll
    PulseNote 10, 20, 0, 0, 15, 253
    PulseNote 35, 20, 0, 1, 15, 253
    PulseNote 60, 20, 0, 2, 15, 253
    PulseNote 85, 20, 0, 3, 15, 253
    PulseNote 110, 20, 1, 2, 15, 100
    PulseNote 135, 20, 1, 1, 15, 700
    PulseNote 160, 20, 0, 2, 15, 1500
    TriangleNote 185, 20, 100
    TriangleNote 210, 20, 300
    TriangleNote 235, 20, 60
    EndEvents
