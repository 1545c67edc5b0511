; link with prg32_512k.cfg
;
; An AxROM cartridge (mapper 7) of 512 KB: the 32 KB bank number has four
; bits, so banks 8 to 15 are their own and not banks 0 to 7 again; bank 17
; wraps to bank 1. Character RAM. What it checks is in latch_board.inc.

FLAGS6 = $70             ; mapper 7
FLAGS7 = $00
PROGRAM_BANKS = 32
CHARACTER_BANKS = 0
PROGRAM_WAY = 2
PROGRAM_CHECKS = 16
CHARACTER_CHECKS = 0
ONE_SCREEN = 1
SCENE_VALUE = $10        ; the upper page
CODE_MARK = 0

.include "latch_board.inc"

.segment "RODATA"
programValues:
    .byte 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, $21
programMarks:
    .byte 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1
