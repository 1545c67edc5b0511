; A cartridge that never idles, for the benchmarks: the main program runs a
; work loop over work RAM and the stack without end (no jump to itself, so
; every cycle of every frame is executed), and the vertical-blank interrupt
; is on and does a little work of its own.
.segment "HEADER"
    .byte "NES", $1A, 2, 1, $01, $00
    .res 8, 0

.segment "ZEROPAGE"
frames:   .res 2
sum:      .res 1
pointer:  .res 2

.segment "CODE"
Reset:
    sei
    cld
    ldx #$FF
    txs
    lda #$80                 ; interrupt at vertical blank
    sta $2000
    lda #$00
    sta $2001
Work:
    ; add up and rewrite the pages $0300-$07FF through a pointer
    lda #$03
    sta pointer + 1
    lda #$00
    sta pointer
@page:
    ldy #0
@byte:
    lda (pointer),y
    clc
    adc sum
    sta sum
    eor #$5A
    sta (pointer),y
    iny
    bne @byte
    inc pointer + 1
    lda pointer + 1
    cmp #$08
    bne @page
    ; the stack: pushes and pulls, and a call chain
    ldx #32
@stack:
    txa
    pha
    jsr Mix
    pla
    dex
    bne @stack
    jmp Work

Mix:
    lda $0200,x
    adc sum
    sta $0200,x
    rts

Nmi:
    pha
    inc frames
    bne @done
    inc frames + 1
@done:
    lda #$02
    sta $4014
    pla
    rti

Irq:
    rti

.segment "VECTORS"
    .word Nmi, Reset, Irq
