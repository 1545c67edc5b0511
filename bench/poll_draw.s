.include "warm_up.inc"
; A cartridge that waits for the interrupt the way games do, for the
; benchmarks: each frame the main program moves the 64 sprites, then polls
; a work-RAM byte that the vertical-blank interrupt changes (lda, then cmp
; and beq until it differs) instead of jumping to itself. Background and
; sprites are shown, so every frame draws a full picture: a name table of
; varied tiles, mostly opaque tiles, and the 64 sprites spread over the
; screen, copied to sprite memory by the interrupt.
;
; The interrupt counts the frames in a 32-bit counter at $0000-$0003 of
; work RAM (least significant byte first), as the idle cartridge does, so
; the window benchmark can read the frames from the work-RAM scratch file.
.segment "HEADER"
    .byte "NES", $1A, 2, 1, $01, $00
    .res 8, 0

.segment "ZEROPAGE"
frames:   .res 4
pointer:  .res 1
scratch:  .res 1

SPRITES = $0200
.include "frame_parts.inc"

.segment "CODE"
Reset:
    sei
    cld
    ldx #$FF
    txs
    warm_up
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
    sta pointer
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
    ; 64 sprites: sprite i at y = 3i + 16, x = 4i, tile i, palette i AND 3
    PlaceSprites
    lda #$00
    sta frames
    sta frames + 1
    sta frames + 2
    sta frames + 3
    sta $2005                ; no scrolling
    sta $2005
    lda #$80                 ; interrupt at vertical blank
    sta $2000
    lda #$18                 ; background and sprites shown
    sta $2001
Main:
    ; every sprite one pixel to the right
    MoveSprites
    ; wait for the interrupt by watching its counter change
    lda frames
@wait:
    cmp frames
    beq @wait
    jmp Main

Nmi:
    pha
    lda #>SPRITES
    sta $4014
    CountFrame
    pla
    rti

Irq:
    rti

.segment "VECTORS"
    .word Nmi, Reset, Irq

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
