; A test program for the processor: arithmetic, branches, subroutines, the
; stack, indirect addressing, code run from work RAM and the vertical-blank
; interrupt. Every result goes to work RAM at $0300; $031F = $C3 when done.
.include "header.inc"

results = $0300
frames  = $00          ; counted by the interrupt handler
tmp     = $01
ptr     = $10          ; $10-$13: pointers for the indirect modes
vector  = $20          ; target of the indirect jump
copy    = $0500        ; where the routine copied to work RAM runs
table   = $0400        ; where the table is copied

.segment "CODE"
reset:
    sei
    cld
    ldx #$FF
    txs
    lda #0
    tax
clear:
    sta results,x
    sta $00,x
    inx
    bne clear

; 16-bit addition $12F0 + $0135 = $1425, subtraction $1000 - $0001 = $0FFF.
    clc
    lda #$F0
    adc #$35
    sta results+0
    lda #$12
    adc #$01
    sta results+1
    sec
    lda #$00
    sbc #$01
    sta results+2
    lda #$10
    sbc #$00
    sta results+3

; 13 * 11 by repeated addition in a subroutine.
    lda #13
    ldx #11
    jsr multiply
    sta results+4

; 10 + 9 + ... + 1 in a counted loop.
    lda #0
    ldx #10
sum:
    stx tmp
    clc
    adc tmp
    dex
    bne sum
    sta results+5

; Nested subroutines around a pushed byte.
    lda #$AA
    pha
    jsr outer
    pla
    sta results+7

; The return address as the stack holds it, next to the one expected.
    jsr where
after_where:
    lda #<(after_where - 1)
    sta results+10
    lda #>(after_where - 1)
    sta results+11

; A jump through the stack: push an address less one and return to it.
    lda #>(pushed - 1)
    pha
    lda #<(pushed - 1)
    pha
    rts
    lda #$EE
    sta results+12
pushed:
    lda #$01
    sta results+13

; (zero page),Y: copy eight bytes of the table; (zero page,X): one store.
    lda #<source
    sta ptr
    lda #>source
    sta ptr+1
    ldy #0
copy_table:
    lda (ptr),y
    sta table,y
    iny
    cpy #8
    bne copy_table
    lda #<(results+14)
    sta ptr+2
    lda #>(results+14)
    sta ptr+3
    ldx #2
    lda #$5E
    sta (ptr,x)

; An indirect jump.
    lda #<jumped
    sta vector
    lda #>jumped
    sta vector+1
    jmp (vector)
    lda #$EE
    sta results+15
jumped:
    lda #$01
    sta results+15

; A routine copied to work RAM and called there.
    ldx #0
copy_routine:
    lda routine,x
    sta copy,x
    inx
    cpx #routine_end - routine
    bne copy_routine
    jsr copy

; Signed overflow and the compare branches.
    clc
    lda #$50
    adc #$50
    bvc no_overflow
    lda #$01
    sta results+17
no_overflow:
    lda #$20
    cmp #$10
    bcc compare_wrong
    beq compare_wrong
    bmi compare_wrong
    lda #$01
    sta results+18
compare_wrong:

; Wait for vertical blank the usual way, then count three interrupts.
wait_vblank:
    bit $2002
    bpl wait_vblank
    inc results+19
    lda #$80
    sta $2000
wait_frames:
    lda frames
    cmp #3
    bcc wait_frames
    sta results+20
    lda #$C3
    sta results+31
idle:
    jmp idle

multiply:
    sta tmp
    lda #0
multiply_loop:
    cpx #0
    beq multiply_done
    clc
    adc tmp
    dex
    jmp multiply_loop
multiply_done:
    rts

outer:
    jsr inner
    jsr inner
    rts
inner:
    inc results+6
    rts

where:
    tsx
    lda $0101,x
    sta results+8
    lda $0102,x
    sta results+9
    rts

nmi:
    pha
    txa
    pha
    inc frames
    ldx frames
    stx results+21
    pla
    tax
    pla
    rti

irq:
    rti

.segment "RODATA"
source:
    .byte $01, $02, $04, $08, $10, $20, $40, $80
routine:
    lda #$77
    sta results+16
    rts
routine_end:

.segment "VECTORS"
    .word nmi, reset, irq
