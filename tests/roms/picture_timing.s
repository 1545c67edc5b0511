; Writes in the middle of a line, for the console's own picture: the scene
; number is the byte at $FF, which the test puts there before the reset.
; Every frame the program waits for the sprite-0 flag, which sprite 0
; raises on line 32 at its X over the solid row, and at once makes the
; scene's change; sprite 0 at X 40 brings the writes to about dot 80-110
; of line 32, at X 240 to about dot 270-300:
;   a $2006 pair (to the table at $2400) before and after dot 256;
;   a $2005 pair (X 100) after dot 257;
;   $2000 with one more bit (0, 1, 3, 4 or 5) before dot 256 (bit 4 on
;   line 33);
;   the picture off, and on again in the middle of line 40;
;   the picture off with v in the palette, a colour into $3F00 every
;   second line for 32 lines, and the picture on again from the top of
;   table 0.
; The interrupt sets the scroll, $2000, $2001 and the backdrop back.
;
; $10 (setupDone) becomes 1 once the scene is set up.

.include "header.inc"

.include "picture_ports.inc"

setupDone = $10
control   = $12          ; $2000 of the frame's top, the interrupt bit included
action    = $14          ; the scene's change, a vector
source    = $16          ; pointer for the copies
scene     = $FF
oamPage   = $0200

CONTROL = $80
MASK    = $1E
BACKDROP = $21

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
    waitTwoVblanks
    lda #CONTROL
    sta control
    lda scene
    asl
    tax
    lda sceneActions, x
    sta action
    lda sceneActions + 1, x
    sta action + 1

    lda #$3F
    sta PPUADDR
    lda #$00
    sta PPUADDR
    ldx #0
@palette:
    lda palette, x
    sta PPUDATA
    inx
    cpx #32
    bne @palette

    lda #$20
    sta PPUADDR
    lda #$00
    sta PPUADDR
    lda #<table0
    sta source
    lda #>table0
    sta source + 1
    jsr copyTable
    lda #$24
    sta PPUADDR
    lda #$00
    sta PPUADDR
    lda #<table1
    sta source
    lda #>table1
    sta source + 1
    jsr copyTable

    ; sprites: all below the picture, sprite 0 at the scene's X, and a
    ; row of Fs on lines 100-115
    ldx #0
    lda #$F0
@hide:
    sta oamPage, x
    inx
    bne @hide
    ldx #0
@sprites:
    lda sprites, x
    sta oamPage, x
    inx
    cpx #4 * 5
    bne @sprites
    ldx scene
    lda sceneX, x
    sta oamPage + 3
    lda #>oamPage
    sta OAMDMA

    bit PPUSTATUS
    lda #0
    sta PPUSCROLL
    sta PPUSCROLL
    lda #MASK
    sta PPUMASK
    lda control
    sta PPUCTRL
    lda #1
    sta setupDone

; Every frame: the flag clears as the frame starts and is set at sprite
; 0's first pixel over the solid row; the change comes right after.
pollClear:
    bit PPUSTATUS
    bvs pollClear
pollSet:
    bit PPUSTATUS
    bvc pollSet
    jmp (action)

toTable1:
    lda #$24
    sta PPUADDR
    lda #$00
    sta PPUADDR
    jmp pollClear

scrollX:
    lda #100
    sta PPUSCROLL
    lda #0
    sta PPUSCROLL
    jmp pollClear

controlBit0:
    lda #CONTROL | $01
    sta PPUCTRL
    jmp pollClear
controlBit1:
    lda #CONTROL | $02
    sta PPUCTRL
    jmp pollClear
controlBit3:
    lda #CONTROL | $08
    sta PPUCTRL
    jmp pollClear
; A line later, on line 33, where the two tables' tiles differ.
controlBit4:
    jsr waitLine
    lda #CONTROL | $10
    sta PPUCTRL
    jmp pollClear
controlBit5:
    lda #CONTROL | $20
    sta PPUCTRL
    jmp pollClear

; Off until the middle of line 40.
maskOnMidLine:
    lda #0
    sta PPUMASK
    ldx #234
@wait:
    dex
    bne @wait
    lda #MASK
    sta PPUMASK
    jmp pollClear

; With the picture off v shows the palette entry it points to: the
; backdrop's, written anew every second line.
paletteBands:
    lda #0
    sta PPUMASK
    ldy #0
@band:
    lda #$3F
    sta PPUADDR
    lda #$00
    sta PPUADDR
    lda bandColours, y
    sta PPUDATA
    lda #$3F
    sta PPUADDR
    lda #$00
    sta PPUADDR
    ldx #50
@wait:
    dex
    bne @wait
    iny
    cpy #16
    bne @band
    ; the backdrop back, and v at the top of table 0 (fine Y 2, as the
    ; high byte's bit 5 leaves it) before the picture comes on
    lda #BACKDROP
    sta PPUDATA
    lda #$20
    sta PPUADDR
    lda #$00
    sta PPUADDR
    lda #MASK
    sta PPUMASK
    jmp pollClear

; About a line: 28 loops of 4 cycles and the call's 12 (designed
; processor).
waitLine:
    ldx #28
@wait:
    dex
    bne @wait
    rts

; copies four pages from (source) to PPUDATA
copyTable:
    ldx #4
    ldy #0
@byte:
    lda (source), y
    sta PPUDATA
    iny
    bne @byte
    inc source + 1
    dex
    bne @byte
    rts

nmi:
    pha
    lda PPUSTATUS
    lda #$3F
    sta PPUADDR
    lda #$00
    sta PPUADDR
    lda #BACKDROP
    sta PPUDATA
    lda #0
    sta PPUSCROLL
    sta PPUSCROLL
    lda control
    sta PPUCTRL
    lda #MASK
    sta PPUMASK
    pla
    rti

irq:
    rti

.segment "RODATA"

; by scene: the address pair before dot 256 and after it, the scroll
; after dot 257, $2000 bits 0, 1, 3, 4 and 5, the picture on in mid-line,
; the palette bands
sceneActions:
    .addr toTable1, toTable1, scrollX
    .addr controlBit0, controlBit1, controlBit3, controlBit4, controlBit5
    .addr maskOnMidLine, paletteBands
sceneX:
    .byte 40, 240, 240, 40, 40, 40, 40, 40, 40, 40

; sprite 0 over the solid row (its X from sceneX), then four Fs
sprites:
    .byte 31, $01, $00, 0
    .byte 99, $04, $00, 40,   99, $04, $01, 60
    .byte 99, $04, $02, 80,   99, $04, $03, 100

bandColours:
    .byte $16, $27, $28, $2A, $2C, $12, $14, $15
    .byte $06, $17, $18, $1A, $1C, $02, $04, $05

.segment "VECTORS"
    .word nmi, reset, irq

.include "scene_tables.inc"
