; The sweep on each pulse from period 400 with shift 5 and divider period 1:
; pulse 1 subtracting from frame 10, pulse 2 adding from frame 50, each for
; 30 frames. Then two notes the sweep unit mutes, 20 frames each: period
; 1100 with a target above $7FF (shift 0, adding) from frame 90, and period
; 7 from frame 115.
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
    write 90, $00, $BF
    write 90, $01, $00       ; sweep off, adding, shift 0: target 2200
    write 90, $02, <1100
    write 90, $03, >1100
    write 110, $00, $30
    write 115, $00, $BF
    write 115, $01, $08
    write 115, $02, 7
    write 115, $03, 0
    write 135, $00, $30
    EndEvents
