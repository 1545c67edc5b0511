.ifdef WARM_UP
.include "warm_up.inc"
.endif
; A cartridge that never idles, for the benchmarks: the main program runs a
; work loop over work RAM and the stack without end (no jump to itself, so
; every cycle of every frame is executed), and the vertical-blank interrupt
; is on and does a little work of its own. A steady note plays on the first
; pulse channel from the start, without a rest, so that a gap in its sound
; is the program's and not the tune's.
;
; Assembled with DRAW defined (busy_draw.s) it also has a picture drawn at
; every frame end: background and sprites shown, a name table of varied
; tiles, every tile of pattern table 0 with mostly opaque pixels, and the
; sprite page $0200 that the work loop keeps changing.
;
; With MAPPER defined as 1 or 4 it is the same cartridge on an MMC1 or an
; MMC3 board (busy_mmc1.s, busy_mmc3.s), whose power-on banks hold it as
; mapper 0 does; on MMC3 the sprites come from $1000, so its line counter
; is clocked every line, and its interrupt, armed with a latch of 119,
; comes twice a frame (the handler acknowledges it and turns it on again).
.ifndef MAPPER
MAPPER = 0
.endif
.segment "HEADER"
    .byte "NES", $1A, 2, 1, $01 | ((MAPPER & $0F) << 4), $00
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
.ifdef WARM_UP
    warm_up
.endif
    ; the note: the first pulse channel on, half duty, its length counter
    ; halted, a constant volume of 8, no sweep, period 253 (about 440 Hz)
    lda #$01
    sta $4015
    lda #$B8
    sta $4000
    lda #$00
    sta $4001
    lda #253
    sta $4002
    lda #$00
    sta $4003
.ifdef DRAW
    ; the palettes, $3F00-$3F1F
    lda #$3F
    sta $2006
    lda #$00
    sta $2006
    tax
@palette:
    txa
    asl a
    adc #$05
    and #$3F
    sta $2007
    inx
    cpx #32
    bne @palette
    ; name table $2000 and its attributes: 1024 bytes of varied tiles
    lda #$20
    sta $2006
    lda #$00
    sta $2006
    tax
    ldy #4
@names:
    txa
    eor pointer
    sta $2007
    inx
    bne @names
    inc pointer
    dey
    bne @names
    lda #$00
    sta pointer
    sta $2005                ; no scrolling
    sta $2005
.if MAPPER = 4
    lda #119                 ; the line interrupt every 120 lines
    sta $C000
    sta $C001
    sta $E001
    cli
    lda #$88                 ; interrupt at vertical blank, sprites at $1000
.else
    lda #$80                 ; interrupt at vertical blank
.endif
    sta $2000
    lda #$18                 ; background and sprites shown
.else
    lda #$80                 ; interrupt at vertical blank
    sta $2000
    lda #$00
.endif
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
.if MAPPER = 4
    sta $E000                ; acknowledged, and on again for the next count
    sta $E001
.endif
    rti

.segment "VECTORS"
    .word Nmi, Reset, Irq

.ifdef DRAW
.segment "CHARS"
    ; pattern table 0: tile t, row r has two bit planes that differ from
    ; tile to tile and seldom leave a pixel transparent
.repeat 256, tile
.repeat 8, row
    .byte <(tile * 37 + row * 29) | $81
.endrepeat
.repeat 8, row
    .byte <(tile * 53 + row * 71) | $18
.endrepeat
.endrepeat
.endif
