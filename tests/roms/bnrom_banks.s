; link with prg32_128k.cfg
;
; A BNROM cartridge (mapper 34) of 128 KB: each 32 KB bank switched in by
; a write, bank 6 wrapping to bank 2; character RAM. What it checks is in
; latch_board.inc.

FLAGS6 = $21             ; mapper 34 ($22): low half 2, vertical
FLAGS7 = $20             ; high half 2
PROGRAM_BANKS = 8
CHARACTER_BANKS = 0
PROGRAM_WAY = 2
PROGRAM_CHECKS = 5
CHARACTER_CHECKS = 0
ONE_SCREEN = 0
SCENE_VALUE = 0
CODE_MARK = 0

.include "latch_board.inc"

.segment "RODATA"
programValues:
    .byte 0, 1, 2, 3, 6
programMarks:
    .byte 0, 1, 2, 3, 2
