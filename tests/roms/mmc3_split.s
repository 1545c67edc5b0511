; link with mmc3_128k.cfg
;
; An MMC3 cartridge of 128 KB of program ROM and 32 KB of character ROM.
; It reads every bank register back in both modes of each side (the
; program banks at $8000, $A000, $C000 and $E000; the character banks at
; each 1 KB of the pattern tables through $2007), the work RAM's enable and
; write protection, and then shows the row of boxes with a status bar
; split: the line counter interrupts at line SPLIT_LINE - 1 and its handler
; turns the picture to the other name table, so from line SPLIT_LINE on
; (SPLIT_LINE + 1 with the console's own picture, where the write comes
; after the line below has taken its horizontal scroll) the screen shows
; name table B (tile 1) instead of A (the boxes on
; tile 3). The main program waits in a jump to itself, or as the byte at
; $FF says at the reset: 1 in a loop that polls the frame count, 2 in two
; jumps to each other (which no skip shortens).
;
; $10 the number of checks, $11- the results (1 passed), $40 is 1 at the
; end; $41 counts the frames since, $42 the line interrupts.

checks   = $10
results  = $11
scratch  = $30
index    = $31
DONE     = $40
frames   = $41
lines    = $42
waitKind = $FF           ; 0: a jump to itself, 1: a polling loop, 2: two jumps

SPLIT_LINE = 160
NMI_ON     = $80
SPRITES_HIGH = $08       ; sprites from $1000: the counter's A12 rise each line

WORK = $6000

.segment "HEADER"
    .byte "NES", $1A
    .byte 8              ; 16 KB program banks
    .byte 4              ; 8 KB character banks
    .byte $41            ; mapper 4, vertical mirroring
    .byte $00
    .res 8, 0

; Each 8 KB bank: its number at its start.
.repeat 15, n
.segment .sprintf("BANK%02d", n)
    .byte n
.endrepeat

; Each 1 KB character bank: $80 + its number, then tiles 1 to 3 of the
; scene (solid colours 1, 2 and 3).
.segment "CHARS"
.repeat 32, n
    .byte $80 + n
    .res 15, 0
    .res 8, $FF
    .res 8, $00
    .res 8, $00
    .res 8, $FF
    .res 8, $FF
    .res 8, $FF
    .res 1024 - 64, 0
.endrepeat

.segment "CODE"
    .byte 15             ; the last bank's number

.include "checks.inc"

; The eight bank registers from the table at registerValues, with the
; select's mode bits in A.
loadBanks:
    sta scratch
    ldx #0
@register:
    txa
    ora scratch
    sta $8000
    lda registerValues, x
    sta $8001
    inx
    cpx #8
    bne @register
    rts

reset:
    sei
    cld
    ldx #$FF
    txs
    lda #$40             ; no frame interrupt from the sound unit
    sta $4017
    lda #0
    sta PPUCTRL
    sta PPUMASK
    sta checks
    sta DONE
    sta frames
    sta lines
    sta $E000            ; no line interrupts while the checks run
    jsr waitFrames

    ; the program banks in both modes: four windows each
    ldx #0
@programMode:
    stx index
    lda programModes, x
    jsr loadBanks
    lda index
    asl a
    asl a
    tax
    lda programExpected, x
    sta scratch
    lda $8000
    jsr expect
    lda programExpected + 1, x
    sta scratch
    lda $A000
    jsr expect
    lda programExpected + 2, x
    sta scratch
    lda $C000
    jsr expect
    lda programExpected + 3, x
    sta scratch
    lda $E000
    jsr expect
    ldx index
    inx
    cpx #2
    bne @programMode

    ; the character banks in both modes: the first byte of each 1 KB
    ldx #0
@characterMode:
    stx index
    lda characterModes, x
    jsr loadBanks
    ldy #0
@slot:
    tya
    pha
    ldx index            ; the expected bank: 8 a mode
    txa
    asl a
    asl a
    asl a
    sta scratch
    tya
    clc
    adc scratch
    tax
    lda characterExpected, x
    sta scratch
    tya                  ; $0000 + 1 KB a slot
    asl a
    asl a
    bit PPUSTATUS
    sta PPUADDR
    lda #0
    sta PPUADDR
    lda PPUDATA
    lda PPUDATA
    jsr expect
    pla
    tay
    iny
    cpy #8
    bne @slot
    ldx index
    inx
    cpx #2
    bne @characterMode

    ; the work RAM: on, then protected (it keeps $5A), off (reads 0), on
    lda #$80
    sta $A001
    lda #$5A
    sta WORK
    lda WORK
    ldy #$5A
    sty scratch
    jsr expect
    lda #$C0
    sta $A001
    lda #$33
    sta WORK
    lda WORK
    jsr expect
    lda #$00
    sta $A001
    lda WORK
    ldy #0
    sty scratch
    jsr expect
    lda #$80
    sta $A001
    lda WORK
    ldy #$5A
    sty scratch
    jsr expect

    ; the banks of the scene: banks 0-7 in order, mode 0
    lda #0
    sta $8000
    ldx #0
@sceneBank:
    stx $8000
    lda sceneBanks, x
    sta $8001
    inx
    cpx #8
    bne @sceneBank
    lda #0               ; vertical: table B is $2400
    sta $A000
    jsr fillTableB
    jsr drawScene
    lda #NMI_ON | SPRITES_HIGH
    sta PPUCTRL
    jsr armSplit
    cli
    lda #1
    sta DONE
    lda waitKind
    beq idle
    cmp #1
    beq poll
jumps:
    jmp jumpBack
idle:
    jmp idle
jumpBack:
    jmp jumps
poll:
    lda frames
@wait:
    cmp frames
    beq @wait
    jmp poll

; Name table B: tile 1 everywhere, attributes 0.
fillTableB:
    bit PPUSTATUS
    lda #$24
    sta PPUADDR
    lda #$00
    sta PPUADDR
    lda #1
    ldx #0
    ldy #3
@tiles:
    sta PPUDATA
    inx
    bne @tiles
    dey
    bne @tiles
@last:                   ; 960 - 768 = 192 more
    sta PPUDATA
    inx
    cpx #192
    bne @last
    lda #0
    ldx #64
@attributes:
    sta PPUDATA
    dex
    bne @attributes
    rts

; The counter from the latch at the next clock, interrupts on.
armSplit:
    lda #SPLIT_LINE
    sta $C000
    sta $C001
    sta $E001
    rts

; Each frame starts on table A, unscrolled.
nmi:
    pha
    lda #NMI_ON | SPRITES_HIGH
    sta PPUCTRL
    lda #0
    sta PPUSCROLL
    sta PPUSCROLL
    jsr armSplit
    inc frames
    pla
    rti

; The split: table B from the next line on.
irq:
    pha
    sta $E000            ; acknowledged, and off until the next frame
    lda #NMI_ON | SPRITES_HIGH | 1
    sta PPUCTRL
    inc lines
    pla
    rti

.include "board_scene.inc"

.segment "RODATA"
; R0-R7: 2 KB bank 2, 2 KB bank 7 (its low bit ignored), 1 KB banks 9 to
; 12, 8 KB banks 3 and 5 (for the program checks 8 KB banks 3 and 5 ...).
registerValues:
    .byte 2, 7, 9, 10, 11, 12, 3, 5
programModes:
    .byte $00, $40
; $8000, $A000, $C000, $E000 in each program mode.
programExpected:
    .byte 3, 5, 14, 15
    .byte 14, 5, 3, 15
characterModes:
    .byte $00, $80
; The 1 KB banks at $0000, $0400 ... $1C00 in each character mode.
characterExpected:
    .byte $82, $83, $86, $87, $89, $8A, $8B, $8C
    .byte $89, $8A, $8B, $8C, $82, $83, $86, $87
; R0-R7 of the scene: the first 8 KB of character ROM in order.
sceneBanks:
    .byte 0, 2, 4, 5, 6, 7, 0, 1

.segment "VECTORS"
    .addr nmi, reset, irq
