; link with mmc1_32k.cfg
;
; An MMC1 cartridge of 32 KB with character RAM that probes the console's
; two name-table pages: under vertical mirroring it writes 0 at $2000 and
; 1 at $2C00, then reads $2000, $2400, $2800 and $2C00 back under each of
; the four arrangements (vertical A B A B, horizontal A A B B, one screen
; lower A A A A, one screen upper B B B B).
;
; $10 the number of checks, $11- the results (1 passed), $40 is 1 at the
; end; the picture is the row of boxes.

checks  = $10
results = $11
scratch = $30
index   = $31
DONE    = $40

.segment "HEADER"
    .byte "NES", $1A
    .byte 2              ; 16 KB program banks
    .byte 0              ; character RAM
    .byte $10            ; mapper 1
    .byte $00
    .res 8, 0

.segment "CODE"

.include "mmc1_port.inc"

.include "checks.inc"

; $2006 address high byte in A, low byte 0.
setTable:
    bit PPUSTATUS
    sta PPUADDR
    lda #0
    sta PPUADDR
    rts

reset:
    sei
    cld
    ldx #$FF
    txs
    lda #0
    sta checks
    sta DONE
    lda #$80             ; the serial port from its start
    sta $8000
    jsr waitFrames

    ; under vertical mirroring: 0 into $2000 (page A), 1 into $2C00 (page B)
    lda #$0E
    load $8000
    lda #$20
    jsr setTable
    lda #0
    sta PPUDATA
    lda #$2C
    jsr setTable
    lda #1
    sta PPUDATA

    ; each arrangement, each of the four tables read back
    ldx #0
@table:
    stx index
    txa
    and #$03
    bne @read
    txa                  ; a new arrangement every fourth table
    lsr a
    lsr a
    tay
    lda arrangements, y
    load $8000
    ldx index
@read:
    lda pageValues, x
    sta scratch
    txa
    and #$03
    asl a
    asl a
    ora #$20
    jsr setTable
    lda PPUDATA
    lda PPUDATA
    jsr expect
    ldx index
    inx
    cpx #16
    bne @table

    lda #$0E             ; the scene under vertical mirroring
    load $8000
    jsr writeTiles
    jsr drawScene
    lda #1
    sta DONE
idle:
    jmp idle

nmi:
irq:
    rti

.include "board_scene.inc"

.segment "RODATA"
; Control values: vertical, horizontal, one screen lower, one screen upper.
arrangements:
    .byte $0E, $0F, $0C, $0D
; What $2000, $2400, $2800 and $2C00 read under each.
pageValues:
    .byte 0, 1, 0, 1
    .byte 0, 0, 1, 1
    .byte 0, 0, 0, 0
    .byte 1, 1, 1, 1

.segment "VECTORS"
    .addr nmi, reset, irq
