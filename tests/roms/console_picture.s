; The console's picture-processor registers as a program sees them, each
; result a byte at $0300 on: the three $2007 reads after $2006 = $2400 (a
; stale byte, then $11 and $22: $0300-$0302); a palette read, at once
; ($0303), and the read after it, the buffer from the name table beneath
; ($0304); $2004 read twice after two writes ($0305-$0306: the first
; write's byte twice, reads do not step, writes step by 1 with $2000 bit 2
; set); an attribute byte written $FF read back ($0307); sprite memory at
; $80 and $81 after a $4014 copy of 0, 1, ... started at $2003 = $80
; ($0308-$0309).
; Then $2000 bit 7 turned on again by the interrupt handler while the flag
; is set: a second interrupt after the next instruction, whose return
; address is the one after it ($030A = 1 when it is), two interrupts in
; the frame ($030B). $031F = $C3 when done.
.include "header.inc"
.include "warm_up.inc"

results = $0300
nmis    = $00
second  = $01          ; 1 when the second interrupt's return address was right

.segment "CODE"
reset:
    sei
    ldx #$FF
    txs
    warm_up
    ; name-table bytes: $2400 = $11, $2401 = $22, $2F01 = $33; the
    ; palette's $3F01 = $2A
    lda #$24
    sta $2006
    lda #$00
    sta $2006
    lda #$11
    sta $2007
    lda #$22
    sta $2007
    lda #$2F
    sta $2006
    lda #$01
    sta $2006
    lda #$33
    sta $2007
    lda #$3F
    sta $2006
    lda #$01
    sta $2006
    lda #$2A
    sta $2007
    ; the buffered reads
    lda #$24
    sta $2006
    lda #$00
    sta $2006
    lda $2007
    sta results+0
    lda $2007
    sta results+1
    lda $2007
    sta results+2
    ; the palette at once, and the name table beneath it into the buffer
    lda #$3F
    sta $2006
    lda #$01
    sta $2006
    lda $2007
    sta results+3
    lda #$24
    sta $2006
    lda #$00
    sta $2006
    lda $2007
    sta results+4
    ; sprite memory's steps, with $2000 bit 2 set
    lda #$04
    sta $2000
    lda #$10
    sta $2003
    lda #$AA
    sta $2004
    lda #$BB
    sta $2004
    lda #$10
    sta $2003
    lda $2004
    sta results+5
    lda $2004
    sta results+6
    lda #$12
    sta $2003
    lda #$FF
    sta $2004
    lda #$12
    sta $2003
    lda $2004
    sta results+7
    ; the copy from the $2003 address: page 2 holds 0, 1, ..., 255
    ldx #0
fill:
    txa
    sta $0200, x
    inx
    bne fill
    lda #$80
    sta $2003
    lda #$02
    sta $4014
    lda #$80
    sta $2003
    lda $2004
    sta results+8
    lda #$81
    sta $2003
    lda $2004
    sta results+9
    ; the interrupt turned on again during vertical blank
    lda #0
    sta nmis
    sta second
    lda #$80
    sta $2000
wait:
    lda nmis
    cmp #2
    bcc wait
    lda #0
    sta $2000
    lda second
    sta results+10
    lda nmis
    sta results+11
    lda #$C3
    sta results+31
done:
    jmp done

nmi:
    inc nmis
    lda nmis
    cmp #1
    bne nested
    lda #$00
    sta $2000
    lda #$80
    sta $2000          ; the flag is still set: an interrupt after the next
    nop
after:
    rti
nested:                ; the second: its return address is after
    tsx
    lda $0102, x
    cmp #<after
    bne return
    lda $0103, x
    cmp #>after
    bne return
    lda #1
    sta second
return:
    rti

irq:
    rti

.segment "VECTORS"
    .word nmi, reset, irq
