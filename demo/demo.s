; QUAZMIR demo cartridge: mapper 0, 32 KB program ROM, 8 KB character ROM.
;
; A title and a line of help on a background that scrolls slowly to the
; right and down across two name tables side by side, a frame counter in
; both name tables, six balls bouncing off the edges and a 2x2-tile face
; moved with joypad 1: the directions move it 4 pixels per frame, A and B
; step its palette forward and back, Start stops and restarts the scroll,
; Select puts the face back in the middle.
;
; Sound: a looping tune of 16 steps on pulse 1 (melody) and the triangle
; (bass) that stands still while the scroll is paused, a blip on pulse 2
; when A or B changes the face's colouring, and a tick of noise when a ball
; bounces off an edge.
;
; Everything happens in the vertical-blank interrupt; the main program
; waits for it with a jump to itself. The interrupt first hands the picture
; processor what the previous interrupt prepared (sprite page, counter
; digits, scroll), then reads the joypad and prepares the next frame, so
; the picture is consistent whenever the frame is drawn.
;
; The code keeps to the plain instruction set: no decimal mode, no BIT, no
; SBC (subtraction adds the complement), no reliance on page-crossing
; cycles or on the sprite-0 flag, 8x8 sprites only.

PPUCTRL   = $2000
PPUMASK   = $2001
PPUSTATUS = $2002
PPUSCROLL = $2005
PPUADDR   = $2006
PPUDATA   = $2007
OAMDMA    = $4014
JOYPAD1   = $4016
SND_ENABLE = $4015
SND_FRAME  = $4017

TUNE_STEPS    = 16
STEP_FRAMES   = 12       ; frames per step of the tune
EFFECT_BLIP   = $01
EFFECT_TICK   = $02

CTRL_NMI      = $80
CTRL_SPR_1000 = $08      ; sprite patterns at $1000, background at $0000
MASK_SHOW     = $18      ; background and sprites shown

; Joypad bits after eight reads rotated in from the right: the first
; report bit (A) ends in bit 7.
BUTTON_A      = $80
BUTTON_B      = $40
BUTTON_SELECT = $20
BUTTON_START  = $10
BUTTON_UP     = $08
BUTTON_DOWN   = $04
BUTTON_LEFT   = $02
BUTTON_RIGHT  = $01

STEP          = 4        ; pixels the face moves per frame of a held button
FACE_MAX_X    = 240      ; 16 pixels wide
FACE_MAX_Y    = 223      ; 16 high; a sprite's top row is one below its Y
BALL_MAX_X    = 248
BALL_MAX_Y    = 231
BALLS         = 6
DIGITS        = 8

TILE_BLANK    = $00
TILE_BALL     = $05
TILE_FACE     = $01      ; $01-$04: top left, top right, bottom left, bottom right
GLYPH_BOTTOM  = $80      ; bottom half of a letter = its code + $80

; Name-table addresses of the counter digits (row 12 of table 0 and row 18
; of table 1, columns 15-22) and of the texts.
COUNTER0      = $2000 + 12 * 32 + 15
COUNTER1      = $2400 + 18 * 32 + 15

.segment "HEADER"
    .byte "NES", $1A
    .byte 2                 ; 2 x 16 KB program ROM
    .byte 1                 ; 1 x 8 KB character ROM
    .byte $01               ; vertical mirroring: tables $2000 and $2400 side by side
    .byte $00
    .res 8, 0

.segment "ZEROPAGE"
buttons:     .res 1         ; held this frame
previous:    .res 1         ; held last frame
pressed:     .res 1         ; held now, not last frame
paused:      .res 1         ; nonzero: the scroll stands still
tick:        .res 1         ; frames since start, low byte
scrollX:     .res 1
scrollY:     .res 1
scrollTable: .res 1         ; 0 or 1: the name table at the left edge
faceX:       .res 1
faceY:       .res 1
facePalette: .res 1         ; 0..3
digits:      .res DIGITS    ; decimal frame counter, most significant first
counterTiles:.res 2 * DIGITS ; top halves, then bottom halves, for the next frame
ballX:       .res BALLS
ballY:       .res BALLS
ballDX:      .res BALLS     ; signed steps
ballDY:      .res BALLS
pointer:     .res 2
count:       .res 1
rowsLeft:    .res 1
rowPhase:    .res 1         ; 0, 4 or 8: the row of the 3-row background motif
patternBase: .res 1         ; 0 for table 0, 12 for table 1
attrBase:    .res 1         ; 0 for table 0, 8 for table 1
tuneStep:    .res 1         ; 0..15
tuneTimer:   .res 1         ; frames until the next step
effects:     .res 1         ; EFFECT_BLIP, EFFECT_TICK: sounds due this frame

.segment "OAM"
oam:         .res 256

.segment "CODE"

Reset:
    sei
    cld
    ldx #$FF
    txs
    lda #0
    sta PPUCTRL
    sta PPUMASK
    jsr WaitVblank

    ; Clear work RAM; the sprite page gets $F0 everywhere: below the picture
    ; and a blank tile.
    lda #0
    tax
@clear:
    sta $0000,x
    sta $0100,x
    sta $0300,x
    sta $0400,x
    sta $0500,x
    sta $0600,x
    sta $0700,x
    inx
    bne @clear
    lda #$F0
@hide:
    sta oam,x
    inx
    bne @hide
    jsr WaitVblank

    jsr LoadPalette
    lda #$20
    ldx #0
    jsr FillNameTable
    lda #$24
    ldx #1
    jsr FillNameTable
    jsr DrawTexts

    ; Start values of the face and the balls.
    lda #120
    sta faceX
    lda #112
    sta faceY
    ldx #4 * BALLS - 1
@balls:
    lda BallStart,x
    sta ballX,x              ; ballX, ballY, ballDX, ballDY follow each other
    dex
    bpl @balls

    jsr PrepareCounter
    jsr BuildSprites
    lda #$40                 ; 4-step sequence, no interrupt
    sta SND_FRAME
    lda #$0F                 ; pulses, triangle, noise
    sta SND_ENABLE
    lda #MASK_SHOW
    sta PPUMASK
    lda #CTRL_NMI | CTRL_SPR_1000
    sta PPUCTRL
Forever:
    jmp Forever

; Busy wait for the vertical-blank flag (reading $2002 clears it).
WaitVblank:
    lda PPUSTATUS
    bpl WaitVblank
    rts

LoadPalette:
    lda PPUSTATUS
    lda #$3F
    sta PPUADDR
    lda #$00
    sta PPUADDR
    ldx #0
@next:
    lda Palette,x
    sta PPUDATA
    inx
    cpx #32
    bne @next
    rts

; Fills the name table whose high address byte is in A with the 3-row
; background motif of table X (0 or 1), then its attribute bytes.
FillNameTable:
    ldy PPUSTATUS
    sta PPUADDR
    lda #0
    sta PPUADDR
    lda MotifOffset,x
    sta patternBase
    lda AttrOffset,x
    sta attrBase
    lda #0
    sta rowPhase
    lda #30
    sta rowsLeft
@row:
    ldx #0
@column:
    txa
    and #3
    ora rowPhase
    clc
    adc patternBase
    tay
    lda Motifs,y
    sta PPUDATA
    inx
    cpx #32
    bne @column
    lda rowPhase
    clc
    adc #4
    cmp #12
    bne @phase
    lda #0
@phase:
    sta rowPhase
    dec rowsLeft
    bne @row

    ldx #0
@attributes:
    txa
    lsr a
    lsr a
    lsr a
    clc
    adc attrBase
    tay
    lda Attributes,y
    sta PPUDATA
    inx
    cpx #64
    bne @attributes
    rts

; Draws every entry of the text list: the two tile rows of the entry are
; cleared across the whole table, then the top halves of the letters go
; into the first row and the bottom halves into the second.
DrawTexts:
    lda #<Texts
    sta pointer
    lda #>Texts
    sta pointer + 1
@entry:
    ldy #0
    lda (pointer),y          ; high byte of the row's address, 0 ends the list
    bne @draw
    rts
@draw:
    ; clear the two rows: 64 blank tiles from the row start
    ldx PPUSTATUS
    sta PPUADDR
    iny
    lda (pointer),y          ; low byte of the row's address
    sta PPUADDR
    lda #TILE_BLANK
    ldx #64
@clear:
    sta PPUDATA
    dex
    bne @clear
    ; top halves at row + column
    ldy #0
    lda (pointer),y
    sta PPUADDR
    iny
    lda (pointer),y
    iny
    clc
    adc (pointer),y          ; the column
    sta PPUADDR
    ldy #3
@top:
    lda (pointer),y
    beq @bottom
    sta PPUDATA
    iny
    bne @top
@bottom:
    ; bottom halves one row (32 bytes) further; rows start at multiples
    ; of 32, so adding the column and 32 never carries into the high byte
    ldy #0
    lda (pointer),y
    sta PPUADDR
    iny
    lda (pointer),y
    iny
    clc
    adc (pointer),y
    clc
    adc #32
    sta PPUADDR
    ldy #3
@lower:
    lda (pointer),y
    beq @done
    clc
    adc #GLYPH_BOTTOM
    sta PPUDATA
    iny
    bne @lower
@done:
    ; next entry: 3 header bytes, the letters and their 0
    iny
    tya
    clc
    adc pointer
    sta pointer
    lda #0
    adc pointer + 1
    sta pointer + 1
    jmp @entry

; The vertical-blank interrupt.
Nmi:
    pha
    txa
    pha
    tya
    pha

    lda #>oam
    sta OAMDMA
    jsr WriteCounter
    lda PPUSTATUS            ; the next $2005 write is the horizontal scroll
    lda scrollX
    sta PPUSCROLL
    lda scrollY
    sta PPUSCROLL
    lda scrollTable
    ora #CTRL_NMI | CTRL_SPR_1000
    sta PPUCTRL

    jsr ReadJoypad
    jsr MoveFace
    jsr MoveBalls
    jsr Scroll
    jsr CountFrame
    jsr PrepareCounter
    jsr BuildSprites
    jsr PlaySound

    pla
    tay
    pla
    tax
    pla
    rti

; Copies the prepared counter tiles into both name tables: four runs of
; eight tiles (table 0 top and bottom, table 1 top and bottom).
WriteCounter:
    lda PPUSTATUS
    ldy #0
@run:
    lda CounterHigh,y
    sta PPUADDR
    lda CounterLow,y
    sta PPUADDR
    ldx CounterHalf,y
    lda #DIGITS
    sta count
@tile:
    lda counterTiles,x
    sta PPUDATA
    inx
    dec count
    bne @tile
    iny
    cpy #4
    bne @run
    rts

; One strobe (1 then 0) latches the buttons, eight reads give them in the
; order A, B, Select, Start, Up, Down, Left, Right.
ReadJoypad:
    lda buttons
    sta previous
    lda #1
    sta JOYPAD1
    lda #0
    sta JOYPAD1
    ldx #8
@bit:
    lda JOYPAD1
    lsr a
    rol buttons
    dex
    bne @bit
    lda previous
    eor #$FF
    and buttons
    sta pressed
    rts

MoveFace:
    lda buttons
    and #BUTTON_UP
    beq @notUp
    lda faceY
    cmp #STEP
    bcs @up
    lda #STEP                ; ends at 0
@up:
    clc
    adc #256 - STEP
    sta faceY
@notUp:
    lda buttons
    and #BUTTON_DOWN
    beq @notDown
    lda faceY
    clc
    adc #STEP
    cmp #FACE_MAX_Y + 1
    bcc @down
    lda #FACE_MAX_Y
@down:
    sta faceY
@notDown:
    lda buttons
    and #BUTTON_LEFT
    beq @notLeft
    lda faceX
    cmp #STEP
    bcs @left
    lda #STEP
@left:
    clc
    adc #256 - STEP
    sta faceX
@notLeft:
    lda buttons
    and #BUTTON_RIGHT
    beq @notRight
    lda faceX
    clc
    adc #STEP
    cmp #FACE_MAX_X + 1
    bcc @right
    lda #FACE_MAX_X
@right:
    sta faceX
@notRight:
    lda pressed
    and #BUTTON_A
    beq @notA
    lda facePalette
    clc
    adc #1
    and #3
    sta facePalette
    jsr WantBlip
@notA:
    lda pressed
    and #BUTTON_B
    beq @notB
    lda facePalette
    clc
    adc #3                   ; one back, modulo 4
    and #3
    sta facePalette
    jsr WantBlip
@notB:
    lda pressed
    and #BUTTON_START
    beq @notStart
    lda paused
    eor #1
    sta paused
@notStart:
    lda pressed
    and #BUTTON_SELECT
    beq @notSelect
    lda #120
    sta faceX
    lda #112
    sta faceY
@notSelect:
    rts

; Each ball moves by its steps and turns round at the picture's edges: a
; positive step that carries or passes the limit, or a negative step that
; borrows (no carry from adding the complement), stops at the edge and
; changes the step's sign.
MoveBalls:
    ldx #BALLS - 1
@ball:
    lda ballX,x
    clc
    adc ballDX,x
    ldy ballDX,x             ; N from the step; the carry of the sum stays
    bmi @goingLeft
    bcs @rightEdge
    cmp #BALL_MAX_X + 1
    bcc @storeX
@rightEdge:
    jsr TurnX
    lda #BALL_MAX_X
    bne @storeX
@goingLeft:
    bcs @storeX
    jsr TurnX
    lda #0
@storeX:
    sta ballX,x

    lda ballY,x
    clc
    adc ballDY,x
    ldy ballDY,x
    bmi @goingUp
    bcs @bottomEdge
    cmp #BALL_MAX_Y + 1
    bcc @storeY
@bottomEdge:
    jsr TurnY
    lda #BALL_MAX_Y
    bne @storeY
@goingUp:
    bcs @storeY
    jsr TurnY
    lda #0
@storeY:
    sta ballY,x
    dex
    bpl @ball
    rts

TurnX:
    jsr WantTick
    lda ballDX,x
    eor #$FF
    clc
    adc #1
    sta ballDX,x
    rts

TurnY:
    jsr WantTick
    lda ballDY,x
    eor #$FF
    clc
    adc #1
    sta ballDY,x
    rts

; One pixel right every second frame and one down every fourth, unless
; paused. Passing the right edge of a table moves on to the other one; the
; vertical scroll wraps at 240 (the table below is the same table).
Scroll:
    inc tick
    lda paused
    bne @done
    lda tick
    and #1
    bne @done
    inc scrollX
    bne @vertical
    lda scrollTable
    eor #1
    sta scrollTable
@vertical:
    lda tick
    and #3
    bne @done
    ldx scrollY
    inx
    cpx #240
    bne @storeY
    ldx #0
@storeY:
    stx scrollY
@done:
    rts

; Adds 1 to the decimal counter, carrying from the last digit leftwards.
CountFrame:
    ldx #DIGITS - 1
@digit:
    inc digits,x
    lda digits,x
    cmp #10
    bne @done
    lda #0
    sta digits,x
    dex
    bpl @digit
@done:
    rts

; Turns the counter into tiles: the digits from the first that is not 0
; (the last digit is always shown), followed by blanks, so the number
; stands right after its label.
PrepareCounter:
    ldx #0
@leading:
    cpx #DIGITS - 1
    beq @first
    lda digits,x
    bne @first
    inx
    bne @leading
@first:
    ldy #0
@digit:
    lda digits,x
    clc
    adc #'0'
    sta counterTiles,y
    clc
    adc #GLYPH_BOTTOM
    sta counterTiles + DIGITS,y
    iny
    inx
    cpx #DIGITS
    bne @digit
@blank:
    cpy #DIGITS
    beq @done
    lda #' '
    sta counterTiles,y
    lda #' ' + GLYPH_BOTTOM
    sta counterTiles + DIGITS,y
    iny
    bne @blank
@done:
    rts

; Sprite page: the balls first (sprites 0-5), then the face (6-9), so the
; face is drawn over the balls.
BuildSprites:
    ldx #0                   ; ball number
    ldy #0                   ; sprite page offset
@ball:
    lda ballY,x
    sta oam,y
    lda #TILE_BALL
    sta oam + 1,y
    lda BallPalette,x
    sta oam + 2,y
    lda ballX,x
    sta oam + 3,y
    tya
    clc
    adc #4
    tay
    inx
    cpx #BALLS
    bne @ball

    ldx #0                   ; face quarter
@face:
    lda faceY
    clc
    adc FaceDY,x
    sta oam,y
    txa
    clc
    adc #TILE_FACE
    sta oam + 1,y
    lda facePalette
    sta oam + 2,y
    lda faceX
    clc
    adc FaceDX,x
    sta oam + 3,y
    tya
    clc
    adc #4
    tay
    inx
    cpx #4
    bne @face
    rts

WantBlip:
    lda effects
    ora #EFFECT_BLIP
    sta effects
    rts

WantTick:
    lda effects
    ora #EFFECT_TICK
    sta effects
    rts

; The frame's sounds: the effects asked for, then the tune's next step when
; it is due (never while paused).
PlaySound:
    lda effects
    and #EFFECT_BLIP
    beq @noBlip
    lda #$58                 ; pulse 2: duty 1, constant volume 8
    sta $4004
    lda #$08
    sta $4005
    lda #$60                 ; about 1150 Hz
    sta $4006
    lda #$28                 ; length index 5: 4 half frames
    sta $4007
@noBlip:
    lda effects
    and #EFFECT_TICK
    beq @noTick
    lda #$16                 ; noise: constant volume 6
    sta $400C
    lda #$03
    sta $400E
    lda #$18                 ; length index 3: 2 half frames
    sta $400F
@noTick:
    lda #0
    sta effects
    lda paused
    bne @done
    dec tuneTimer
    bpl @done
    lda #STEP_FRAMES - 1
    sta tuneTimer
    ldx tuneStep
    lda MelodyLow,x
    beq @rest
    sta $4002
    lda #$83                 ; duty 2, decaying envelope of period 3
    sta $4000
    lda #$08
    sta $4001
    lda MelodyHigh,x
    ora #$08                 ; length index 1: long, the envelope ends it
    sta $4003
@rest:
    lda BassLow,x
    sta $400A
    lda #$28                 ; linear counter: 40 quarter frames
    sta $4008
    lda BassHigh,x
    ora #$08
    sta $400B
    inx
    txa
    and #TUNE_STEPS - 1
    sta tuneStep
@done:
    rts

; No interrupt request line is wired on this cartridge.
Irq:
    rti

.segment "RODATA"

Palette:
    ; background: diamonds, title, help, counter and rings
    .byte $0F, $12, $02, $22
    .byte $0F, $28, $06, $38
    .byte $0F, $30, $00, $10
    .byte $0F, $2A, $0A, $3A
    ; sprites: the face's four colourings (balls use 1-3)
    .byte $0F, $28, $07, $30
    .byte $0F, $21, $01, $30
    .byte $0F, $2A, $09, $30
    .byte $0F, $25, $05, $30

; Background motifs, 3 rows of 4 tiles, repeated over each table.
Motifs:
    ; table 0: diamonds and sparkles
    .byte $01, $02, $00, $00
    .byte $03, $04, $00, $05
    .byte $00, $00, $00, $00
    ; table 1: rings and dots
    .byte $00, $00, $06, $07
    .byte $0A, $00, $08, $09
    .byte $00, $00, $00, $00
MotifOffset:
    .byte 0, 12

; One attribute byte per attribute row (32 pixels high), 8 rows a table.
; Palette p for both 16-pixel halves of a row: p * $05 top, p * $50 bottom.
Attributes:
    ; table 0: title (palette 1) in block row 2, help (2) in 4, counter (3) in 6
    .byte $00, $05, $0A, $0F, $00, $00, $00, $00
    ; table 1: rings (3), counter (2) in block row 9, title (1) in 12
    .byte $FF, $FF, $FF, $FF, $AF, $FF, $F5, $FF
AttrOffset:
    .byte 0, 8

; Texts: row address (high, low), column, letters, 0. A 0 high byte ends.
Texts:
    .byte $20, $80, 10, "QUAZMIR DEMO", 0                       ; table 0, row 4
    .byte $21, $00, 1, "Arrows move M/N colour B pause", 0      ; table 0, row 8
    .byte $21, $80, 9, "Frame", 0                               ; table 0, row 12
    .byte $26, $40, 9, "Frame", 0                               ; table 1, row 18
    .byte $27, $00, 10, "QUAZMIR DEMO", 0                       ; table 1, row 24
    .byte 0

CounterHigh:
    .byte >COUNTER0, >(COUNTER0 + 32), >COUNTER1, >(COUNTER1 + 32)
CounterLow:
    .byte <COUNTER0, <(COUNTER0 + 32), <COUNTER1, <(COUNTER1 + 32)
CounterHalf:
    .byte 0, DIGITS, 0, DIGITS

; x, y, x step, y step of each ball (same order as the zero-page arrays)
BallStart:
    .byte  20, 200, 100,  60, 180, 230      ; x
    .byte  30,  50, 150, 200, 100,  20      ; y
    .byte   1, $FF,   2, $FF,   1, $FE      ; x step
    .byte   1,   1, $FF, $FE,   2,   1      ; y step
BallPalette:
    .byte 1, 2, 3, 1, 2, 3

; The tune: pulse periods of the melody (0 low byte: a rest) and triangle
; periods of the bass, one of each per step.
;             E5   G5   A5   G5   E5   D5   C5   D5   E5   G5   C6   B5   A5   G5   E5    -
MelodyLow:
    .byte <169, <142, <126, <142, <169, <189, <213, <189, <169, <142, <106, <112, <126, <142, <169, 0
MelodyHigh:
    .byte >169, >142, >126, >142, >169, >189, >213, >189, >169, >142, >106, >112, >126, >142, >169, 0
;             C3   C3   G2   G2   A2   A2   F2   G2   C3   C3   E3   E3   F2   F2   G2   G2
BassLow:
    .byte <427, <427, <570, <570, <507, <507, <640, <570, <427, <427, <338, <338, <640, <640, <570, <570
BassHigh:
    .byte >427, >427, >570, >570, >507, >507, >640, >570, >427, >427, >338, >338, >640, >640, >570, >570

FaceDX:
    .byte 0, 8, 0, 8
FaceDY:
    .byte 0, 0, 8, 8

.segment "VECTORS"
    .word Nmi, Reset, Irq

.segment "CHARS"
    .incbin "demo.chr"
