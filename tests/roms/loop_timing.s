; A program that times its frame as games that tell the television system
; apart do: it counts the turns of a loop between two vertical-blank
; interrupts. The count lies at $0300 (low) and $0301 (high); $0302 holds S
; and $0303 P as the reset left them; $031F = $C3 when done.
.include "header.inc"

results = $0300
frames  = $00          ; counted by the interrupt handler
count   = $01          ; $01-$02: the loop's turns

.segment "CODE"
reset:
    tsx
    stx results+2
    php
    pla
    sta results+3
    sei
    ldx #$FF
    txs
    lda #0
    sta frames
    sta count
    sta count+1
first:                 ; the turns start at an interrupt
    lda #$80           ; written again until the picture processor takes it
    sta $2000
    lda frames
    beq first
turn:
    inc count          ; 5 cycles
    bne same           ; taken but once in 256 turns
    inc count+1
same:
    lda frames         ; 3
    cmp #2             ; 2
    bne turn           ; taken until the second interrupt
    lda count
    sta results+0
    lda count+1
    sta results+1
    lda #$C3
    sta results+31
done:
    jmp done

nmi:
    inc frames
    rti

irq:
    rti

.segment "VECTORS"
    .word nmi, reset, irq
