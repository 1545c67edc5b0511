; link with prg32_128k.cfg
;
; An AxROM cartridge (mapper 7) of 128 KB: each 32 KB bank switched in by
; bits 0-2, bank 5 wrapping to bank 1, and the one-screen page of bit 4
; seen through $2007; character RAM. What it checks is in latch_board.inc.

FLAGS6 = $70             ; mapper 7
FLAGS7 = $00
PROGRAM_BANKS = 8
CHARACTER_BANKS = 0
PROGRAM_WAY = 2
PROGRAM_CHECKS = 5
CHARACTER_CHECKS = 0
ONE_SCREEN = 1
SCENE_VALUE = $10        ; the upper page
CODE_MARK = 0

.include "latch_board.inc"

.segment "RODATA"
programValues:
    .byte 0, 1, 2, 3, 5
programMarks:
    .byte 0, 1, 2, 3, 1
