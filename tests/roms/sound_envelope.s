; Pulse 1 at one pitch: from frame 10 a decaying envelope of period 3 (the
; level drops every fourth quarter frame, so by one a frame), with the
; longest length; from frame 40 a constant volume of 9 for 20 frames.
.include "sound_player.inc"

Events:
    EnableAll
    write 10, $00, $83       ; duty 2, envelope of period 3
    write 10, $01, $08
    write 10, $02, <253
    write 10, $03, $08 | >253 ; length index 1: 254 half frames
    PulseNote 40, 20, 0, 2, 9, 253
    EndEvents
