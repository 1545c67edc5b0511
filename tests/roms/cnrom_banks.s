; link with cnrom_32k.cfg
;
; A CNROM cartridge (mapper 3): 32 KB of fixed program ROM, four 8 KB
; character banks each read through $2007 after its write, bank 6
; wrapping to bank 2, and the picture drawn from bank 2. What it checks is
; in latch_board.inc.

FLAGS6 = $31             ; mapper 3, vertical
FLAGS7 = $00
PROGRAM_BANKS = 2
CHARACTER_BANKS = 4
PROGRAM_WAY = 0
PROGRAM_CHECKS = 0
CHARACTER_CHECKS = 5
ONE_SCREEN = 0
SCENE_VALUE = 2
CODE_MARK = 0

.include "latch_board.inc"

.segment "RODATA"
characterValues:
    .byte 0, 1, 2, 3, 6
characterMarks:
    .byte 0, 1, 2, 3, 2
