; link with uxrom_128k.cfg
;
; The dummy accesses the console's processor makes, each where a register
; reacts to it. A UxROM cartridge (mapper 2, each 16 KB bank holding its
; number at $8000), so a read-modify-write can reach a board register.
; The joypads are expected to hold A alone, pad 1 and pad 2 alike.
;
;  0  LDA $20FF,X with X = 8 reads $2007 twice (the unfixed $2007, then
;     $2107): A is the first byte of the name table
;  1  the next LDA $2007 returns the second byte, since the dummy read
;     already stepped the address
;  2  LDA $40FF,X with X = $17 shifts pad 1 once by its unfixed read of
;     $4016: the next $4016 read is button B (0), not A
;  3  LDA $40FF,X with X = $18 does the same to pad 2 through $4017
;  4  a BRK fetched from $2001 (a write-only register, read as 0) reads
;     its padding byte from $2002 and so clears the vertical-blank flag
;     its handler then reads
;  5  the same BRK run from work RAM leaves the flag set for the handler
;  6  with I set and the sound unit's frame interrupt on, $4015 reads its
;     flag up after two frames (and that read takes it down)
;  7  two frames later LDA $40FF,X with X = $16 reads $4015 unfixed,
;     which takes the flag down: the next $4015 read sees it clear
;  8  INC $8000 then ASL $8000 on bank 2: the board takes each
;     instruction's result last, bank 3 then bank 6
;
; $10 the number of checks, $11- the results (1 passed), $40 is 1 at the
; end.

checks    = $10
results   = $11
scratch   = $30
frames    = $32
brkReturn = $33          ; $33-$34: where a BRK's handler goes on
seen      = $35          ; $2002 as the BRK handler read it
DONE      = $40

PPUCTRL   = $2000
PPUMASK   = $2001
PPUSTATUS = $2002
OAMADDR   = $2003
PPUADDR   = $2006
PPUDATA   = $2007
JOYPAD1   = $4016
JOYPAD2   = $4017

.segment "HEADER"
    .byte "NES", $1A
    .byte 8, 0, $21, $00 ; 128 KB, character RAM, mapper 2, vertical
    .res 8, 0

.repeat 7, n
.segment .sprintf("BANK%d", n)
    .byte n
.endrepeat

.segment "CODE"
    .byte 7

.include "warm_up.inc"
.include "checks.inc"

strobe:
    lda #1
    sta JOYPAD1
    lda #0
    sta JOYPAD1
    rts

waitFrame:
    lda frames
@wait:
    cmp frames
    beq @wait
    rts

reset:
    sei
    cld
    ldx #$FF
    txs
    warm_up
    lda #0
    sta checks
    sta DONE
    sta frames
    sta PPUCTRL
    sta PPUMASK

    ; the name table's first bytes: $11, $22, $33
    bit PPUSTATUS
    lda #$24
    sta PPUADDR
    lda #$00
    sta PPUADDR
    lda #$11
    sta PPUDATA
    lda #$22
    sta PPUDATA
    lda #$33
    sta PPUDATA
    lda #$24
    sta PPUADDR
    lda #$00
    sta PPUADDR
    lda PPUDATA          ; the buffered first read
    lda #$24
    sta PPUADDR
    lda #$00
    sta PPUADDR
    ldx #8
    lda $20FF, x         ; $2007, then $2107
    expect_value $11
    lda PPUDATA
    expect_value $22

    jsr strobe
    ldx #$17
    lda $40FF, x         ; $4016, then $4116
    lda JOYPAD1
    and #1
    expect_value 0
    jsr strobe
    ldx #$18
    lda $40FF, x         ; $4017, then $4118
    lda JOYPAD2
    and #1
    expect_value 0

    lda #$80
    sta PPUCTRL
    jsr waitFrame        ; in vertical blank, the flag set
    lda #<fromRegister
    sta brkReturn
    lda #>fromRegister
    sta brkReturn+1
    lda #0
    sta OAMADDR          ; the last value written to the picture processor
    jmp PPUMASK
fromRegister:
    lda seen
    expect_value 0
    lda #$00             ; BRK and its padding byte in work RAM
    sta $0200
    lda #$EA
    sta $0201
    lda #<fromRam
    sta brkReturn
    lda #>fromRam
    sta brkReturn+1
    jsr waitFrame
    jmp $0200
fromRam:
    lda seen
    expect_value $80

    lda #$00
    sta $4017            ; four steps with their interrupt; I is still set
    jsr waitFrame
    jsr waitFrame
    jsr waitFrame
    lda $4015
    and #$40
    expect_value $40
    jsr waitFrame
    jsr waitFrame
    jsr waitFrame
    ldx #$16
    lda $40FF, x         ; $4015, then $4115
    lda $4015
    and #$40
    expect_value 0
    lda #$40
    sta $4017            ; the frame interrupt off again
    lda #0
    sta PPUCTRL

    lda #2
    sta $C000            ; the register answers at $8000-$FFFF
    inc $8000
    asl $8000
    lda $8000
    expect_value 6
    lda #1
    sta DONE
done:
    jmp done

nmi:
    inc frames
    rti

; A BRK: the vertical-blank flag as it is now, then on without a return.
irq:
    lda PPUSTATUS
    and #$80
    sta seen
    ldx #$FF
    txs
    jmp (brkReturn)

.segment "VECTORS"
    .word nmi, reset, irq
