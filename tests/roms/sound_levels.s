; Pulse 1 alone at one pitch and the volumes 15, 8, 4 and 1, 20 frames each,
; one every 25 frames from frame 10.
.include "sound_player.inc"

Events:
    EnableAll
    PulseNote 10, 20, 0, 2, 15, 253
    PulseNote 35, 20, 0, 2, 8, 253
    PulseNote 60, 20, 0, 2, 4, 253
    PulseNote 85, 20, 0, 2, 1, 253
    EndEvents
