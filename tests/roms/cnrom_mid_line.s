; link with cnrom_32k.cfg
;
; A CNROM cartridge (mapper 3) that switches its character bank in the
; middle of a line: bank 0 is bank A, bank 1 bank B (see
; mid_line_bank.inc).

.segment "HEADER"
    .byte "NES", $1A
    .byte 2              ; 16 KB program banks
    .byte 4              ; 8 KB character banks
    .byte $31            ; mapper 3, vertical mirroring
    .byte $00
    .res 8, 0

; tile 1 of each bank: solid colour 1, 2, 3 and 3
.segment "CHARS0"
    .res 16, 0
    .res 8, $FF
    .res 8, $00
.segment "CHARS1"
    .res 16, 0
    .res 8, $00
    .res 8, $FF
.segment "CHARS2"
    .res 16, 0
    .res 16, $FF
.segment "CHARS3"
    .res 16, 0
    .res 16, $FF

.segment "CODE"

boardReset:
    rts

; The bank register sits behind the program ROM: each write stores a value
; equal to the ROM's byte there.
selectBankA:
    lda #0
    sta bankNumbers
    rts
selectBankB:
    lda #1
    sta bankNumbers + 1
    rts

bankNumbers:
    .byte 0, 1, 2, 3

.include "mid_line_bank.inc"
