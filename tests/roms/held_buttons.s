; Counts the frames in which buttons were held together. The vertical-blank
; interrupt reads both joypads once a frame and counts, in 16-bit counters
; of work RAM (least significant byte first):
;
;   $00-$01 (frames)      every frame
;   $02-$03 (bothFirst)   the frames in which joypad 1 had Right and A
;   $04-$05 (allFour)     the frames in which both joypads had Right and A
;   $06 (pad1), $07 (pad2) the last reads, A in bit 7 down to Right in bit 0
;
; The main program waits in a jump to itself; nothing is drawn.

.include "header.inc"

PPUCTRL  = $2000
JOYPAD1  = $4016
JOYPAD2  = $4017

RIGHT_AND_A = $81        ; in the order the bits are read in

frames    = $00
bothFirst = $02
allFour   = $04
pad1      = $06
pad2      = $07

.segment "CODE"

reset:
    sei
    cld
    ldx #$FF
    txs
    lda #0
    ldx #7
@clear:
    sta frames, x
    dex
    bpl @clear
    lda #$80                 ; interrupt at vertical blank
    sta PPUCTRL
idle:
    jmp idle

nmi:
    pha
    txa
    pha
    lda #1                   ; latch both joypads
    sta JOYPAD1
    lda #0
    sta JOYPAD1
    ldx #8
@read:
    lda JOYPAD1
    lsr a
    rol pad1
    lda JOYPAD2
    lsr a
    rol pad2
    dex
    bne @read

    inc frames
    bne @counted
    inc frames + 1
@counted:
    lda pad1
    and #RIGHT_AND_A
    cmp #RIGHT_AND_A
    bne @done
    inc bothFirst
    bne @second
    inc bothFirst + 1
@second:
    lda pad2
    and #RIGHT_AND_A
    cmp #RIGHT_AND_A
    bne @done
    inc allFour
    bne @done
    inc allFour + 1
@done:
    pla
    tax
    pla
    rti

irq:
    rti

.segment "VECTORS"
    .word nmi, reset, irq
