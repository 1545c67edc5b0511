; link with uxrom_128k.cfg
;
; A UxROM cartridge (mapper 2) of 128 KB: each 16 KB bank switched in at
; $8000 by a write, bank 9 wrapping to bank 1, and the last bank fixed at
; $C000; character RAM. What it checks is in latch_board.inc.

FLAGS6 = $21             ; mapper 2, vertical
FLAGS7 = $00
PROGRAM_BANKS = 8
CHARACTER_BANKS = 0
PROGRAM_WAY = 1
PROGRAM_CHECKS = 9
CHARACTER_CHECKS = 0
ONE_SCREEN = 0
SCENE_VALUE = 0
CODE_MARK = 7

.include "latch_board.inc"

.segment "RODATA"
; bank n for check n; the ninth writes 9, which wraps to bank 1
programValues:
    .byte 0, 1, 2, 3, 4, 5, 6, 7, 9
programMarks:
    .byte 0, 1, 2, 3, 4, 5, 6, 7, 1

.repeat 7, n
.segment .sprintf("BANK%d", n)
    .byte n
.endrepeat
