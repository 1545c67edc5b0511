; The console's frame as a program counts it. From the reset a loop
; writes $2000 with the interrupt on and counts its turns until the first
; interrupt: the picture processor takes the write only once its first
; vertical blank has ended, so that interrupt is the second frame's. The
; count lies at $0300-$0301. Then a five-cycle loop (INX and a taken BNE;
; INY each 256 turns, a byte in memory each 65,536) runs for good, and the
; interrupt handler keeps X, Y and that byte at its 4th and 64th entries
; with the picture off ($0302-$0304, $0305-$0307), turns the picture on,
; and keeps them again at its 68th and 128th ($0308-$030A, $030B-$030D).
; $031F = $C3 when done.
.include "header.inc"

results = $0300
frames  = $00          ; counted by the interrupt handler
count   = $01          ; $01-$02: the first loop's turns
high    = $03          ; the five-cycle loop's third byte

.macro keep at, slot
    .local other
    lda frames
    cmp #at
    bne other
    stx results+slot
    sty results+slot+1
    lda high
    sta results+slot+2
other:
.endmacro

.segment "CODE"
reset:
    sei
    ldx #$FF
    txs
    lda #0
    sta frames
    sta count
    sta count+1
    sta high
first:                 ; written until the picture processor takes it
    lda #$80           ; 2
    sta $2000          ; 4
    inc count          ; 5
    bne same           ; 3, taken but once in 256 turns
    inc count+1
same:
    lda frames         ; 3
    beq first          ; 3
    lda count
    sta results+0
    lda count+1
    sta results+1
    ldx #0
    ldy #0
turn:
    inx                ; 2
    bne turn           ; 3
    iny
    bne turn
    inc high
    jmp turn

nmi:
    pha
    inc frames
    keep 4, 2
    keep 64, 5
    keep 68, 8
    keep 128, 11
    lda frames
    cmp #64
    bne shown
    lda #$18           ; background and sprites on from the next frame
    sta $2001
shown:
    lda frames
    cmp #128
    bne return
    lda #$C3
    sta results+31
return:
    pla
    rti

irq:
    rti

.segment "VECTORS"
    .word nmi, reset, irq
