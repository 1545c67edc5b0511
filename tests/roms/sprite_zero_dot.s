; Counts the cycles to the sprite-0 hit. Sprite 0 (a solid tile) sits on
; lines 40-47 over a solid row of the background, at the X the test puts
; at $FF before the reset. Every vertical-blank interrupt reads $2002 once
; in the next frame, k cycles later than the one before (k = 0 to 63, one
; frame each), and keeps bit 6 of what it read at results + k; after the
; 64th, done becomes 1. The first k whose read sees the flag is the hit's
; cycle, counted from the interrupt.
;
; On the designed processor every instruction here takes a fixed count,
; and an absolute read comes two cycles into its four: the read comes
; READ_OFFSET + k cycles after the handler's first instruction starts. The delay of k cycles is
; six jumps through vectors that k's bits set, each to a short path or to
; one 2^b cycles longer, so no branch's timing counts.

.include "header.inc"

.include "picture_ports.inc"

setupDone = $10
k         = $11
done      = $12
scratch   = $13
vectors   = $20          ; six, one for each bit of k
spriteX   = $FF
results   = $0300
oamPage   = $0200

READ_OFFSET = 6904       ; documented above; the test counts with it
SOLID_ROW   = 5          ; lines 40-47

.segment "CODE"

reset:
    sei
    cld
    ldx #$FF
    txs
    lda #0
    sta PPUCTRL
    sta PPUMASK
    sta setupDone
    sta k
    sta done
    waitTwoVblanks

    ; the backdrop black, background and sprite colour 1 white and red
    lda #$3F
    sta PPUADDR
    lda #$00
    sta PPUADDR
    lda #$0F
    sta PPUDATA
    lda #$30
    sta PPUDATA
    lda #$3F
    sta PPUADDR
    lda #$11
    sta PPUADDR
    lda #$16
    sta PPUDATA

    ; name table 0: tile 0 but for the solid row, attributes 0
    lda #$20
    sta PPUADDR
    lda #$00
    sta PPUADDR
    ldy #0
@rows:
    ldx #32
    lda #0
    cpy #SOLID_ROW
    bne @row
    lda #1
@row:
    sta PPUDATA
    dex
    bne @row
    iny
    cpy #30
    bne @rows
    lda #0
    ldx #64
@attributes:
    sta PPUDATA
    dex
    bne @attributes

    ; sprites: all below the picture but sprite 0
    ldx #0
    lda #$F0
@hide:
    sta oamPage, x
    inx
    bne @hide
    lda #SOLID_ROW * 8 - 1
    sta oamPage
    lda #1
    sta oamPage + 1
    lda #0
    sta oamPage + 2
    lda spriteX
    sta oamPage + 3
    lda #>oamPage
    sta OAMDMA

    jsr setVectors
    bit PPUSTATUS
    lda #0
    sta PPUSCROLL
    sta PPUSCROLL
    lda #$1E
    sta PPUMASK
    lda #$80
    sta PPUCTRL
    lda #1
    sta setupDone
idle:
    jmp idle

; The timed part, from the handler's first instruction: 45 cycles
; through the vectors' short paths, 6857 of waiting, 2 into the read.
nmi:
    jmp (vectors)
short0:
    nop
    jmp (vectors + 2)
long0:
    lda $00
    jmp (vectors + 2)
short1:
    nop
    jmp (vectors + 4)
long1:
    nop
    nop
    jmp (vectors + 4)
short2:
    nop
    jmp (vectors + 6)
long2:
    .repeat 3
        nop
    .endrepeat
    jmp (vectors + 6)
short3:
    nop
    jmp (vectors + 8)
long3:
    .repeat 5
        nop
    .endrepeat
    jmp (vectors + 8)
short4:
    nop
    jmp (vectors + 10)
long4:
    .repeat 9
        nop
    .endrepeat
    jmp (vectors + 10)
short5:
    nop
    jmp wait
long5:
    .repeat 17
        nop
    .endrepeat
    jmp wait

; 2 + 6 x (2 + 4 x 256 + 4) + (2 + 4 x 167) + 5 = 6857
wait:
    ldy #6
@outer:
    ldx #0
@inner:
    dex
    bne @inner
    dey
    bne @outer
    ldx #167
@last:
    dex
    bne @last
    nop
    lda $00
    lda PPUSTATUS
    and #$40
    ldx k
    sta results, x
    inx
    cpx #64
    bcc @next
    ldx #0
    lda #1
    sta done
@next:
    stx k
    jsr setVectors
    rti

; Each vector to its bit's short or long path, as k's bit says.
setVectors:
    lda k
    sta scratch
    ldx #0
    ldy #0
@bit:
    lsr scratch
    bcs @long
    lda shortPaths, y
    sta vectors, y
    lda shortPaths + 1, y
    jmp @store
@long:
    lda longPaths, y
    sta vectors, y
    lda longPaths + 1, y
@store:
    sta vectors + 1, y
    iny
    iny
    inx
    cpx #6
    bne @bit
    rts

irq:
    rti

.segment "RODATA"

shortPaths:
    .addr short0, short1, short2, short3, short4, short5
longPaths:
    .addr long0, long1, long2, long3, long4, long5

.segment "VECTORS"
    .addr nmi, reset, irq

.segment "CHARS"
    .res 16, $00         ; 0: blank
    .res 8, $FF          ; 1: solid, value 1
    .res 8, $00
    .res $2000 - 32, $00
