; link with mmc1_32k.cfg
;
; An MMC1 cartridge of 32 KB with character RAM that checks the serial
; port under read-modify-write instructions, which write the unchanged
; value and then the result on consecutive cycles; the chip takes the
; first and ignores the second:
; - three bits shifted in, then INC of a ROM byte of $FF at $FFxx: its
;   first write ($FF) resets the port, so the next five bits load the
;   control register whole (horizontal mirroring);
; - DEC of a ROM byte of $01: its first write shifts in a 1 and the 0 of
;   the second is ignored, so four more bits complete the register
;   (one screen, upper page);
; - the same through absolute,X: LSR of the byte of $FF, whose first write
;   resets the port (its result, $7F, would not), then five bits for
;   vertical mirroring.
; Each arrangement is read back through the name tables: page A holds
; $A0, page B $B0, and $2400 and $2800 tell the arrangements apart.
;
; $10 the number of checks, $11- the results (1 passed), $40 is 1 at the
; end; the picture is the row of boxes.

checks  = $10
results = $11
scratch = $30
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

; The first byte of the table at A (high byte), after the buffered read.
readTable:
    jsr setTable
    lda PPUDATA
    lda PPUDATA
    rts

; $2400 and $2800 against the two values at expected + X.
expectTables:
    lda expected, x
    sta scratch
    lda #$24
    jsr readTable
    jsr expect
    lda expected + 1, x
    sta scratch
    lda #$28
    jsr readTable
    jmp expect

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

    ; the marks of the two pages, written under vertical mirroring
    lda #$0E
    load $8000
    lda #$20
    jsr setTable
    lda #$A0
    sta PPUDATA
    lda #$24
    jsr setTable
    lda #$B0
    sta PPUDATA

    ; three bits, INC of $FF: the port starts again, and five bits load
    ; horizontal
    lda #1
    sta $8000
    sta $8000
    sta $8000
    inc byteFF
    lda #$0F
    load $8000
    ldx #0
    jsr expectTables

    ; DEC of $01 shifts in a single 1; four bits more make $0D, one
    ; screen, upper page
    dec byte01
    lda #$06             ; $0D without its low bit, shifted down
    ldy #4
:   sta $8000
    lsr a
    dey
    bne :-
    ldx #2
    jsr expectTables

    ; two bits, LSR of $FF through absolute,X: the reset, then vertical
    lda #0
    sta $8000
    sta $8000
    ldx #1
    lsr byteFF - 1, x
    lda #$0E
    load $8000
    ldx #4
    jsr expectTables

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
; $2400 and $2800 under horizontal, one screen upper, vertical.
expected:
    .byte $A0, $B0
    .byte $B0, $B0
    .byte $B0, $A0

.segment "BYTES"
byte01:
    .byte $01
byteFF:
    .byte $FF

.segment "VECTORS"
    .addr nmi, reset, irq
