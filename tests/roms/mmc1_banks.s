; link with mmc1_256k.cfg
;
; An MMC1 cartridge with 256 KB of program ROM, character RAM and battery
; work RAM. The fixed bank switches each of the fifteen other banks in at
; $8000 through the serial port and calls the routine it holds there; each
; routine writes its bank's mark into work RAM. Then come the arrangements
; seen through $2007, the reset bit, and the work RAM switched off, and the
; boxes of the results.
;
; $6000-$600E: $A0 + the bank number, by each bank's routine; $6010 the
; number of checks (23), $6011-: the results (1 passed); $6040 is 1 at the
; end.

checks  = $10
results = $11            ; 23 bytes
bank    = $30
scratch = $31

WORK    = $6000
DONE    = $6040

.segment "HEADER"
    .byte "NES", $1A
    .byte 16             ; 16 KB program banks
    .byte 0              ; character RAM
    .byte $12            ; mapper 1, battery
    .byte $00
    .res 8, 0

; Each bank: its number at $8000, its routine at $8001.
.repeat 15, n
.segment .sprintf("BANK%02d", n)
    .byte n
    lda $8000
    ora #$A0
    sta WORK, x
    rts
.endrepeat

.segment "CODE"

.include "mmc1_port.inc"

.include "checks.inc"

; $2006 address high byte in A, low byte in X.
setAddress:
    bit PPUSTATUS
    sta PPUADDR
    stx PPUADDR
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
    lda #$0F             ; horizontal, last bank fixed, 8 KB characters
    load $8000
    jsr waitFrames

    ; every switched bank in turn, its routine run
    ldx #0
@banks:
    txa
    load $E000
    jsr $8001
    lda WORK, x
    stx scratch
    and #$0F
    jsr expect
    inx
    cpx #15
    bne @banks
    lda fixedMark        ; the fixed bank's own mark
    sta scratch
    lda #15
    jsr expect

    ; one screen, lower page: $2C00 is $2000
    lda #$0C
    load $8000
    lda #$20
    ldx #$00
    jsr setAddress
    lda #$5A
    sta PPUDATA
    lda #$2C
    ldx #$00
    jsr setAddress
    lda PPUDATA
    lda PPUDATA
    ldy #$5A
    sty scratch
    jsr expect
    ; one screen, upper page: $2000 is $2400, not the byte above
    lda #$0D
    load $8000
    lda #$24
    ldx #$00
    jsr setAddress
    lda #$33
    sta PPUDATA
    lda #$20
    ldx #$00
    jsr setAddress
    lda PPUDATA
    lda PPUDATA
    ldy #$33
    sty scratch
    jsr expect
    ; vertical: $2800 is $2000 (the lower page's $5A)
    lda #$0E
    load $8000
    lda #$28
    ldx #$00
    jsr setAddress
    lda PPUDATA
    lda PPUDATA
    ldy #$5A
    sty scratch
    jsr expect

    ; three bits, the reset bit, then five: the three are gone, and the
    ; reset put the last bank back at $C000 (mode 3)
    ; (program bank 15 first, so that with the first bank fixed the
    ; switched $C000 is still this bank)
    lda #15
    load $E000
    lda #$08
    load $8000
    lda #1
    sta $E000
    sta $E000
    sta $E000
    lda #$80
    sta $E000
    lda #3
    load $E000
    lda $8000            ; bank 3 at $8000 in mode 3
    ldy #3
    sty scratch
    jsr expect
    lda fixedMark
    ldy #15
    sty scratch
    jsr expect

    ; work RAM off: reads 0 and keeps what it held
    lda #$55
    sta WORK + $10
    lda #$10
    load $E000
    lda WORK + $10
    ldy #0
    sty scratch
    jsr expect
    lda #$00
    load $E000
    lda WORK + $10
    ldy #$55
    sty scratch
    jsr expect

    ; the results into work RAM, then the picture
    ldx #0
@copy:
    lda results, x
    sta WORK + $11, x
    inx
    cpx checks
    bne @copy
    lda checks
    sta WORK + $10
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
fixedMark:
    .byte 15

.segment "VECTORS"
    .addr nmi, reset, irq
