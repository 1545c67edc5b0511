; link with gxrom_128k.cfg
;
; A GxROM cartridge (mapper 66) of 128 KB: each 32 KB bank switched in by
; bits 4-5, each 8 KB character bank by bits 0-1 and read through $2007,
; and the picture drawn from character bank 3. What it checks is in
; latch_board.inc.

FLAGS6 = $21             ; mapper 66 ($42): low half 2, vertical
FLAGS7 = $40             ; high half 4
PROGRAM_BANKS = 8
CHARACTER_BANKS = 4
PROGRAM_WAY = 2
PROGRAM_CHECKS = 4
CHARACTER_CHECKS = 4
ONE_SCREEN = 0
SCENE_VALUE = $03
CODE_MARK = 0

.include "latch_board.inc"

.segment "RODATA"
programValues:
    .byte $00, $10, $20, $30
programMarks:
    .byte 0, 1, 2, 3
characterValues:
    .byte $00, $01, $02, $03
characterMarks:
    .byte 0, 1, 2, 3
