; A delta-modulation sample from $C000 at rate 14 (72 cycles a bit), 1025
; bytes of $FF and $00 in turn, so the level climbs and falls by 16 every
; 16 bits; started at frame 10 from level 64, once (no loop).
.include "sound_player.inc"

Events:
    EnableAll
    write 10, $10, $0E
    write 10, $11, 64
    write 10, $12, 0         ; $C000
    write 10, $13, $40       ; 64 x 16 + 1 bytes
    write 10, $15, $1F
    EndEvents

.segment "SAMPLES"
.repeat 513
    .byte $FF, $00
.endrepeat
