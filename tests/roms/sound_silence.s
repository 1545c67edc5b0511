; Every channel playing from frame 10 (the sample loops), then $4015 = 0 at
; frame 30.
.include "sound_player.inc"

Events:
    EnableAll
    write 10, $00, $BF       ; pulse 1: duty 2, halted, volume 15
    write 10, $01, $08
    write 10, $02, <253
    write 10, $03, >253
    write 10, $04, $7F       ; pulse 2: duty 1
    write 10, $05, $08
    write 10, $06, <300
    write 10, $07, >300
    write 10, $08, $FF       ; triangle
    write 10, $0A, <200
    write 10, $0B, >200
    write 10, $0C, $3F       ; noise
    write 10, $0E, $05
    write 10, $0F, $00
    write 10, $10, $4E       ; loop, rate 14
    write 10, $11, 64
    write 10, $12, 0
    write 10, $13, 1
    write 10, $15, $1F
    write 30, $15, $00
    EndEvents

.segment "SAMPLES"
.repeat 9
    .byte $FF, $00
.endrepeat
