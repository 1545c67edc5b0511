; Scenes for the console's own picture, one cartridge for all: the scene
; number is the byte at $FF, which the test puts there before the reset
; and the reset leaves alone. Each scene sets $2000 and $2001, the sprites
; and perhaps the backdrop through $3F10, then either waits in a jump to
; itself or, for the split scenes, polls the sprite-0 flag every frame and
; changes a register when it is set: the horizontal scroll, the
; background's pattern table, or the address through $2006.
;
; $10 (setupDone) becomes 1 once the scene is set up; the interrupt keeps
; the $2002 it read at $11 (statusAtVblank) and sets the registers back.

.include "header.inc"

.include "picture_ports.inc"

setupDone      = $10
statusAtVblank = $11
control        = $12     ; the scene's $2000, interrupt bit included
split          = $13
source         = $14     ; pointer for the copies
scene          = $FF
oamPage        = $0200

SPLIT_NONE    = 0
SPLIT_SCROLL  = 1
SPLIT_PATTERN = 2
SPLIT_ADDRESS = 3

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
    ldx scene
    lda sceneControl, x
    ora #$80
    sta control
    lda sceneSplit, x
    sta split

    ; the 32 palette bytes ($3F10 repeats the backdrop)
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
    ; the backdrop written through $3F10, where the scene says so
    ldx scene
    lda sceneBackdrop, x
    beq @tables
    ldy #$3F
    sty PPUADDR
    ldy #$10
    sty PPUADDR
    sta PPUDATA

@tables:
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

    ; sprites: all below the picture, then the scene's sixteen
    ldx #0
    lda #$F0
@hide:
    sta oamPage, x
    inx
    bne @hide
    lda scene
    asl
    tax
    lda sceneSprites, x
    sta source
    lda sceneSprites + 1, x
    sta source + 1
    ldy #0
@sprites:
    lda (source), y
    sta oamPage, y
    iny
    cpy #64
    bne @sprites
    lda #>oamPage
    sta OAMDMA

    lda PPUSTATUS
    lda #0
    sta PPUSCROLL
    sta PPUSCROLL
    lda #1
    sta setupDone
    ldx scene
    lda sceneMask, x
    sta PPUMASK
    lda control
    sta PPUCTRL

    lda split
    bne pollClear
idle:
    jmp idle

; Every frame: the flag clears as the frame starts and is set at sprite
; 0's line; the change then comes a few lines below it.
pollClear:
    bit PPUSTATUS
    bvs pollClear
pollSet:
    bit PPUSTATUS
    bvc pollSet
    lda split
    cmp #SPLIT_SCROLL
    bne @pattern
    lda #100
    sta PPUSCROLL
    lda #0
    sta PPUSCROLL
    jmp pollClear
@pattern:
    cmp #SPLIT_PATTERN
    bne @address
    lda control
    ora #$10
    sta PPUCTRL
    jmp pollClear
@address:
    lda #$24
    sta PPUADDR
    lda #$00
    sta PPUADDR
    jmp pollClear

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
    sta statusAtVblank
    lda #0
    sta PPUSCROLL
    sta PPUSCROLL
    lda control
    sta PPUCTRL
    pla
    rti

irq:
    rti

.segment "RODATA"

; by scene: tall sprites, priority, backdrop, left columns, nine sprites,
; scroll split, pattern split, address split, greyscale, red emphasis,
; blue and green emphasis
sceneControl:
    .byte $20, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00
sceneMask:
    .byte $1E, $1E, $1E, $18, $1E, $1E, $1E, $1E, $1F, $3E, $DE
sceneSplit:
    .byte SPLIT_NONE, SPLIT_NONE, SPLIT_NONE, SPLIT_NONE, SPLIT_NONE
    .byte SPLIT_SCROLL, SPLIT_PATTERN, SPLIT_ADDRESS
    .byte SPLIT_NONE, SPLIT_NONE, SPLIT_NONE
sceneBackdrop:
    .byte 0, 0, $27, 0, 0, 0, 0, 0, 0, 0, 0
sceneSprites:
    .word tallSprites, prioritySprites, backdropSprites, leftSprites
    .word nineSprites, splitSprites, splitSprites, splitSprites
    .word prioritySprites, prioritySprites, prioritySprites

; Y, tile, attributes, X; sixteen each, unused ones below the picture
.macro hidden count
    .repeat count
        .byte $F0, 0, 0, 0
    .endrepeat
.endmacro

; 8x16: tiles 4/5 of the table at $0000 (even tile) and of $1000 (odd),
; each plain and turned over
tallSprites:
    .byte 100, $04, $00, 40,   100, $05, $01, 60
    .byte 100, $04, $80, 80,   100, $05, $C2, 100
    hidden 12
; over the solid row (lines 32-39) and over blank rows (lines 96-111):
; behind alone, in front alone, behind over in front
prioritySprites:
    .byte 31, $01, $20, 40,    31, $02, $01, 60
    .byte 31, $01, $22, 80,    27, $02, $03, 84
    .byte 99, $01, $20, 40,    99, $02, $01, 60
    .byte 99, $01, $22, 80,    95, $02, $03, 84
    hidden 8
backdropSprites:
    .byte 99, $04, $00, 40,    99, $04, $41, 60
    hidden 14
; half in the hidden left columns, over the background's
leftSprites:
    .byte 50, $02, $00, 4,     120, $04, $01, 0
    hidden 14
; ten on lines 101-108: the ninth and tenth are not drawn
nineSprites:
    .repeat 10, i
        .byte 100, $04, i .mod 4, 20 + 22 * i
    .endrepeat
    hidden 6
; sprite 0 over the solid row, at x 200
splitSprites:
    .byte 31, $01, $00, 200,   140, $04, $01, 30
    hidden 14

.segment "VECTORS"
    .word nmi, reset, irq

.include "scene_tables.inc"
