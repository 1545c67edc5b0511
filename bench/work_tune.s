; A cartridge that works as a game does, for the window's late frames: each
; frame the main program plays the next step of a tune (a melody on the
; first pulse channel, a bass line on the triangle), moves its 64 sprites,
; runs a work loop over work RAM that takes about half the frame's cycles,
; then waits for the interrupt by polling a work-RAM byte that the
; vertical-blank interrupt changes. Background and sprites are shown, so
; every frame draws a full picture.
;
; The interrupt counts the frames in a 32-bit counter at $0000-$0003 of
; work RAM (least significant byte first), as the idle cartridge does.
.segment "HEADER"
    .byte "NES", $1A, 2, 1, $01, $00
    .res 8, 0

.segment "ZEROPAGE"
frames:   .res 4
step:     .res 1             ; the tune's step, one a frame
note:     .res 1             ; the melody's note, 0-15
scratch:  .res 1

SPRITES = $0200
.include "frame_parts.inc"
SOURCE  = $0300              ; the work loop reads this page ...
TARGET  = $0400              ; ... and writes this one
; Rounds of the work loop a frame: each round is 256 passes of 17 cycles,
; so three rounds take about 13,000 of the frame's 29,780 cycles.
WORK_ROUNDS = 3

.segment "CODE"
Reset:
    sei
    cld
    ldx #$FF
    txs
    ; the palettes, $3F00-$3F1F
    lda #$3F
    sta $2006
    lda #$00
    sta $2006
    tax
@palette:
    txa
    asl a
    adc #$09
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
    sta $2007
    inx
    bne @names
    dey
    bne @names
    ; 64 sprites: sprite i at y = 3i + 16, x = 4i, tile i, palette i AND 3
    PlaceSprites
    ; the sound: pulse 1 and the triangle on
    lda #$05
    sta $4015
    lda #$BF                 ; pulse 1: duty 1/2, held, constant volume 15
    sta $4000
    lda #$08                 ; no sweep
    sta $4001
    lda #$FF                 ; triangle: held, linear counter full
    sta $4008
    lda #$00
    sta frames
    sta frames + 1
    sta frames + 2
    sta frames + 3
    sta step
    sta note
    sta $2005                ; no scrolling
    sta $2005
    lda #$80                 ; interrupt at vertical blank
    sta $2000
    lda #$18                 ; background and sprites shown
    sta $2001
Main:
    jsr PlayTune
    ; every sprite one pixel to the right
    MoveSprites
    ; the frame's work
    ldy #WORK_ROUNDS
@round:
    ldx #0
@pass:
    lda SOURCE,x
    eor scratch
    sta TARGET,x
    inx
    bne @pass
    inc scratch
    dey
    bne @round
    ; wait for the interrupt by watching its counter change
    lda frames
@wait:
    cmp frames
    beq @wait
    jmp Main

; A new melody note every 8 frames, a new bass note every 32; a note's
; period goes to its channel's timer (the high write restarts the note).
PlayTune:
    lda step
    and #$07
    bne @bass
    ldx note
    lda Melody,x
    sta $4002
    lda #$F9                 ; length held long, timer high bits 1
    sta $4003
    inx
    txa
    and #$0F
    sta note
@bass:
    lda step
    and #$1F
    bne @done
    lda step
    lsr a
    lsr a
    lsr a
    lsr a
    lsr a
    and #$03
    tax
    lda Bass,x
    sta $400A
    lda #$FA                 ; timer high bits 2
    sta $400B
@done:
    inc step
    rts

; Timer periods' low bytes (high bits 1 for the melody, 2 for the bass).
Melody:
    .byte $AB, $7C, $52, $3F, $52, $7C, $AB, $FD
    .byte $AB, $93, $52, $3F, $1C, $3F, $52, $93
Bass:
    .byte $3A, $1F, $A9, $1F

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
    ; pattern table 0: tile t, row r, two bit planes that differ from tile
    ; to tile
.repeat 256, tile
.repeat 8, row
    .byte <(tile * 41 + row * 23) | $42
.endrepeat
.repeat 8, row
    .byte <(tile * 59 + row * 67) | $24
.endrepeat
.endrepeat
