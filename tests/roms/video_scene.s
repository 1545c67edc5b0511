; A still scene for the renderer: two different name tables side by side
; (vertical mirroring) scrolled by (100, 40), attributes of every group, ten
; sprites (the four flips, an overlap, the top row, the right border and
; the bottom edge) and a fill colour that goes through the three emphasis
; bits, one per frame.
;
; $10 (setupDone) becomes 1 once the picture memory is written; $11 counts
; the interrupts.

.include "header.inc"

PPUCTRL   = $2000
PPUMASK   = $2001
PPUSTATUS = $2002
PPUSCROLL = $2005
PPUADDR   = $2006
PPUDATA   = $2007
OAMDMA    = $4014

setupDone = $10
frames    = $11
source    = $12          ; pointer for the name-table copies
oamPage   = $0200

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
    sta frames

    ; the 32 palette bytes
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

    ; name table 0 then name table 1, 1 KB each, tiles and attributes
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

    ; sprites through RAM and the sprite transfer
    ldx #0
@sprites:
    lda sprites, x
    sta oamPage, x
    inx
    bne @sprites
    lda #>oamPage
    sta OAMDMA

    lda PPUSTATUS        ; starts a fresh scroll pair
    lda #100
    sta PPUSCROLL
    lda #40
    sta PPUSCROLL

    lda #1
    sta setupDone
    lda #$18
    sta PPUMASK
    lda #$88             ; interrupt on, sprite patterns at $1000, table 0
    sta PPUCTRL
idle:
    jmp idle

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
    txa
    pha
    inc frames
    lda frames
    and #3
    tax
    lda masks, x
    sta PPUMASK
    pla
    tax
    pla
    rti

irq:
    rti

.segment "RODATA"

masks:
    .byte $18, $38, $58, $98    ; none, bit 5, bit 6, bit 7

palette:
    ; background: colour 0 of each group differs, so the group shows
    .byte $01, $16, $2A, $30,  $05, $27, $1A, $11
    .byte $08, $36, $2C, $14,  $0C, $38, $19, $24
    ; sprites
    .byte $20, $30, $16, $12,  $20, $28, $1B, $04
    .byte $20, $3C, $25, $07,  $20, $2B, $11, $3F

; tiles 1-5 on every fourth row and column over blank tiles, whose colour
; 0 shows the group of each block
table0:
    .repeat 960, i
        .if ((i .mod 32) .mod 4) = 0 .and ((i / 32) .mod 4) = 0
            .byte 1 + ((i .mod 32) / 4 + (i / 32) / 4) .mod 5
        .else
            .byte 0
        .endif
    .endrepeat
    .repeat 64, i
        .byte (i * 37) .mod 256
    .endrepeat

; the arrow on every fourth row and column, groups 0-3 in each block
table1:
    .repeat 960, i
        .if ((i .mod 32) .mod 4) = 2 .and ((i / 32) .mod 4) = 2
            .byte 4
        .else
            .byte 0
        .endif
    .endrepeat
    .repeat 64
        .byte $E4
    .endrepeat

; Y, tile, attributes, X
sprites:
    .byte  40, 1, $00,  40      ; 0: no flip
    .byte  40, 1, $40,  56      ; 1: horizontal flip
    .byte  40, 1, $80,  72      ; 2: vertical flip
    .byte  40, 1, $C1,  88      ; 3: both, group 1
    .byte 100, 2, $02, 120      ; 4: under sprite 5
    .byte 104, 3, $23, 124      ; 5: "behind" bit set, still in front
    .byte   0, 1, $01, 200      ; 6: top row, picture rows 1-8
    .byte 120, 2, $03, 252      ; 7: into the right border
    .byte 150, 1, $02, 255      ; 8: X = 255
    .byte 235, 2, $00,  60      ; 9: only rows 236-239 are drawn
    .repeat 54
        .byte $F0, 0, $00, 0    ; off the picture
    .endrepeat

.segment "VECTORS"
    .word nmi, reset, irq

.segment "CHARS"
; background patterns at $0000
    .res 16, $00                                        ; 0: blank
    .byte $FF,$FF,$FF,$FF,$FF,$FF,$FF,$FF, $00,$00,$00,$00,$00,$00,$00,$00  ; 1: all 1
    .byte $00,$00,$00,$00,$00,$00,$00,$00, $FF,$FF,$FF,$FF,$FF,$FF,$FF,$FF  ; 2: all 2
    .byte $FF,$FF,$FF,$FF,$FF,$FF,$FF,$FF, $FF,$FF,$FF,$FF,$FF,$FF,$FF,$FF  ; 3: all 3
    .byte $F0,$C0,$A0,$90,$08,$04,$02,$01, $FF,$80,$80,$80,$80,$80,$80,$80  ; 4: arrow
    .byte $55,$55,$55,$55,$55,$55,$55,$55, $33,$33,$33,$33,$33,$33,$33,$33  ; 5: stripes 0 1 2 3
    .res $1000 - 6 * 16, $00
; sprite patterns at $1000
    .res 16, $00                                        ; 0: blank
    .byte $FE,$C0,$A0,$FC,$80,$80,$80,$00, $FE,$80,$80,$8C,$80,$80,$80,$00  ; 1: an F, values 1 and 3
    .byte $FF,$81,$81,$81,$81,$81,$81,$FF, $FF,$FF,$C3,$C3,$C3,$C3,$FF,$FF  ; 2: a ring, hollow centre
    .byte $FF,$FF,$FF,$FF,$FF,$FF,$FF,$FF, $00,$00,$00,$00,$00,$00,$00,$00  ; 3: all 1
    .res $1000 - 4 * 16, $00
