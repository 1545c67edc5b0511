; link with nrom_paged.cfg
; Timings and a dummy read as the console's processor makes them. Two
; loops count their turns between two vertical-blank interrupts, one
; reading across a page with LDA abs,X, one within it: the counts lie at
; $0300-$0301 (across) and $0302-$0303 (within). Then three reads of
; $2002 just after a vertical-blank interrupt: $0304 holds bit 7 of an
; LDA $20F2,X with X = $10 (its unfixed read of $2002 clears the flag it
; would have seen), $0305 that of an LDA $2000,X with X = 2 (one read)
; and $0306 that of a plain LDA $2002. A third loop, whose branch back
; goes to the page before, counts its turns at $0307-$0308. More loops
; time STA abs,X within a page ($0309), LDA (zero page),Y across one
; ($030B) and INC abs,X within one ($030D). $031F = $C3
; when done.
.include "header.inc"
.include "warm_up.inc"

results = $0300
frames  = $00          ; counted by the interrupt handler
count   = $01          ; $01-$02: a loop's turns

.macro timed_loop body, slot
    .local first, turn, same
    lda #0
    sta frames
    sta count
    sta count+1
first:                 ; the turns start at an interrupt
    lda frames
    beq first
turn:
    inc count          ; 5 cycles
    bne same           ; taken but once in 256 turns
    inc count+1
same:
    body               ; the instruction timed
    lda frames         ; 3
    cmp #2             ; 2
    bne turn           ; taken until the second interrupt
    lda count
    sta results+slot
    lda count+1
    sta results+slot+1
.endmacro

.macro after_interrupt
    .local wait
    lda #0
    sta frames
wait:
    lda frames
    beq wait
.endmacro

.segment "CODE"
reset:
    sei
    ldx #$FF
    txs
    warm_up
    lda #$80
    sta $2000
    ldx #$20
    ldy #$20
    lda #$F0
    sta $10
    lda #$05
    sta $11
    timed_loop {lda $05F0, x}, 0
    timed_loop {lda $0500, x}, 2
    timed_loop {sta $0500, x}, 9
    timed_loop {lda ($10), y}, 11
    timed_loop {inc $0500, x}, 13
    after_interrupt
    ldx #$10
    lda $20F2, x
    and #$80
    sta results+4
    after_interrupt
    ldx #2
    lda $2000, x
    and #$80
    sta results+5
    after_interrupt
    lda $2002
    and #$80
    sta results+6
    lda #0
    sta frames
    sta count
    sta count+1
branch_first:
    lda frames
    beq branch_first
    jmp branch_turn
    .align 256
    .res 254, $EA
branch_turn:           ; the last two bytes of a page
    inc count          ; 5
    bne branch_same    ; taken but once in 256 turns, within the next page
    inc count+1
branch_same:
    lda frames         ; 3
    cmp #2             ; 2
    bne branch_turn    ; taken back to the page before: 4
    lda count
    sta results+7
    lda count+1
    sta results+8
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
