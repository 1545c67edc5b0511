; The sweep on each pulse from period 400 with shift 5 and divider period 1:
; pulse 1 subtracting from frame 10, pulse 2 adding from frame 50, each for
; 30 frames.
.include "sound_player.inc"

Events:
    EnableAll
    write 10, $00, $BF
    write 10, $01, $9D       ; enabled, period 1, negate, shift 5
    write 10, $02, <400
    write 10, $03, >400
    write 40, $00, $30
    write 50, $04, $BF
    write 50, $05, $95       ; enabled, period 1, shift 5
    write 50, $06, <400
    write 50, $07, >400
    write 80, $04, $30
    EndEvents
