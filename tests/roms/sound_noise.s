; Noise at period index 7 (160 cycles), constant volume 15, length halted:
; mode 0 from frame 10, mode 1 from frame 40, 25 frames each.
.include "sound_player.inc"

Events:
    EnableAll
    write 10, $0C, $3F
    write 10, $0E, $07
    write 10, $0F, $00
    write 35, $0C, $30
    write 40, $0C, $3F
    write 40, $0E, $87
    write 65, $0C, $30
    EndEvents
