; A cartridge that idles, for the window's frame rate: the main program
; waits in a jump to itself, and the vertical-blank interrupt counts the
; frames in a 32-bit counter at $0000-$0003 of work RAM (least significant
; byte first), which bench/window.sh reads from the work-RAM scratch file.
; Background and sprites are on, so every frame is drawn in full.
.segment "HEADER"
    .byte "NES", $1A, 2, 1, $01, $00
    .res 8, 0

.segment "ZEROPAGE"
frames:   .res 4
.include "frame_parts.inc"

.segment "CODE"
Reset:
    sei
    cld
    ldx #$FF
    txs
    lda #$00
    sta frames
    sta frames + 1
    sta frames + 2
    sta frames + 3
    lda #$80                 ; interrupt at vertical blank
    sta $2000
    lda #$18                 ; background and sprites shown
    sta $2001
Idle:
    jmp Idle

Nmi:
    CountFrame
    rti

Irq:
    rti

.segment "VECTORS"
    .word Nmi, Reset, Irq
