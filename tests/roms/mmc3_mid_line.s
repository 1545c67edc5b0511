; link with mmc3_128k.cfg
;
; An MMC3 cartridge that switches its character bank in the middle of a
; line: the 2 KB bank at $0000 (register 0) is 1 KB banks 0-1 for bank A
; and 2-3 for bank B (see mid_line_bank.inc). No line interrupts.

.segment "HEADER"
    .byte "NES", $1A
    .byte 8              ; 16 KB program banks
    .byte 4              ; 8 KB character banks
    .byte $41            ; mapper 4, vertical mirroring
    .byte $00
    .res 8, 0

.repeat 15, n
.segment .sprintf("BANK%02d", n)
    .byte n
.endrepeat

; tile 1 of 1 KB bank 0: solid colour 1; of 1 KB bank 2: solid colour 2
.segment "CHARS"
    .res 16, 0
    .res 8, $FF
    .res 8, $00
    .res 2048 - 32, 0
    .res 16, 0
    .res 8, $00
    .res 8, $FF
    .res 32768 - 2048 - 32, 0

.segment "CODE"

boardReset:
    sta $E000            ; no line interrupts
    rts

selectBankA:
    lda #0
    sta $8000
    sta $8001
    rts
selectBankB:
    lda #0
    sta $8000
    lda #2
    sta $8001
    rts

.include "mid_line_bank.inc"
