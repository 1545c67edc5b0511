; A small program for stepping in the debugger: it sets up the picture
; processor, fills a palette and a row of the name table, then counts in
; work RAM for ever, with the vertical-blank interrupt counting frames.
.include "header.inc"

.segment "CODE"
reset:
    sei
    cld
    ldx #$FF
    txs
    lda #$00
    sta $2000           ; no interrupt while setting up
    sta $2001
    lda #$3F            ; palette at $3F00
    sta $2006
    lda #$00
    sta $2006
    ldx #$00
palette_loop:
    lda palette,x
    sta $2007
    inx
    cpx #$10
    bne palette_loop
    lda #$20            ; first name-table row
    sta $2006
    lda #$00
    sta $2006
    ldx #$00
tile_loop:
    txa
    and #$03
    sta $2007
    inx
    cpx #$40
    bne tile_loop
    lda #$05            ; scroll X 5, Y 0
    sta $2005
    lda #$00
    sta $2005
    lda #$3C
    sta $10
    lda #$0A
    sta $2001           ; background on
    lda #$80
    sta $2000           ; interrupt at vertical blank
main_loop:
    inc $10
    ldy $10
    sty $20,x
    clc
    bcc main_loop

nmi:
    inc $11
    rti

irq:
    rti

.segment "RODATA"
palette:
    .byte $0F, $16, $2A, $12, $0F, $30, $21, $17
    .byte $0F, $06, $1A, $02, $0F, $10, $11, $07

.segment "CHARS"
    ; tile 0 empty, tile 1 plane 0 full, tile 2 plane 1 full, tile 3 both
    .res 16, $00
    .res 8, $FF
    .res 8, $00
    .res 8, $00
    .res 8, $FF
    .res 16, $FF

.segment "VECTORS"
    .word nmi, reset, irq
