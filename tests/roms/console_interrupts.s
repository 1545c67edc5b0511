; link with mmc3_32k.cfg
;
; When the console's processor takes an interrupt. An MMC3 cartridge: its
; line counter, clocked by an A12 rise through $2006 with the picture
; off, holds the interrupt request line (latch 0); the handler notes X
; and the pushed P and releases it. Each check holds the line with I set,
; then:
;
;  0  CLI, INX, INX: the request is taken after the first INX (X = 1)
;  1  CLI, SEI, INX: taken after SEI, whose look saw I clear (X = 0)
;  2  ... and the P it pushed has I set
;  3  PLP of I clear, INX, INX: taken after the first INX (X = 1)
;  4  CLI, PLP of I set, INX: taken after PLP (X = 0)
;  5  ... and the P it pushed has I set
;  6  RTI of I clear to INX, INX: taken before the first INX (X = 0)
;  7  five requests were taken in all, one a hold
;  8  $2000 bit 7 set in vertical blank, the flag still set: the
;     vertical-blank interrupt comes after the next instruction (X = 1)
;  9  a stream of BRKs for 32 frames: some vertical-blank interrupts
;     took a BRK's vector over (their pushed P has B set)
;
; $10 the number of checks, $11- the results (1 passed), $40 is 1 at the
; end; $46 the take-overs, $47 the other interrupts of the stream.

checks    = $10
results   = $11
scratch   = $30
DONE      = $40
frames    = $41
seenX     = $42
seenP     = $43
nmiMode   = $45          ; 0 count, 1 note X, 2 look at B
takeovers = $46
plain     = $47
streaming = $48          ; bit 7: a BRK returns at once
takenAll  = $49          ; the requests taken
streamEnd = $4A

PPUCTRL   = $2000
PPUMASK   = $2001
PPUSTATUS = $2002
PPUADDR   = $2006
STREAM_FRAMES = 32

.segment "HEADER"
    .byte "NES", $1A
    .byte 2, 1, $40, $00 ; 32 KB, 8 KB character ROM, mapper 4
    .res 8, 0

.segment "CODE"

.include "warm_up.inc"
.include "checks.inc"

; The request line held by the counter's clock; I stays set.
hold:
    lda #0
    sta $E000            ; off, the line released
    sta $C000            ; latch 0
    sta $C001            ; reload at the next clock
    sta $E001            ; on
    bit PPUSTATUS
    sta PPUADDR
    sta PPUADDR          ; A12 low
    nop
    nop
    lda #$10
    sta PPUADDR
    lda #$00
    sta PPUADDR          ; A12 rises: the line is held
    lda #$FF
    sta seenX
    rts

waitFrame:
    lda frames
@wait:
    cmp frames
    beq @wait
    rts

reset:
    sei
    cld
    ldx #$FF
    txs
    warm_up
    lda #$40
    sta $4017            ; the sound unit's frame interrupt off: the line is MMC3's
    lda #0
    sta PPUCTRL
    sta PPUMASK
    sta checks
    sta DONE
    sta frames
    sta nmiMode
    sta takeovers
    sta plain
    sta streaming
    sta takenAll

    jsr hold
    ldx #0
    cli
    inx
    inx
    sei
    lda seenX
    expect_value 1

    jsr hold
    ldx #0
    cli
    sei
    inx
    lda seenX
    expect_value 0
    lda seenP
    and #$04
    expect_value $04

    jsr hold
    lda #$20             ; I clear
    pha
    ldx #0
    plp
    inx
    inx
    sei
    lda seenX
    expect_value 1

    jsr hold
    lda #$24             ; I set
    pha
    ldx #0
    cli
    plp
    inx
    lda seenX
    expect_value 0
    lda seenP
    and #$04
    expect_value $04

    jsr hold
    lda #>afterRti
    pha
    lda #<afterRti
    pha
    lda #$20             ; I clear
    pha
    ldx #0
    rti
afterRti:
    inx
    inx
    sei
    lda seenX
    expect_value 0
    lda takenAll
    expect_value 5

    lda #$80
    sta PPUCTRL
    jsr waitFrame        ; in vertical blank, nobody reads $2002
    lda #0
    sta PPUCTRL
    lda #1
    sta nmiMode
    ldx #0
    lda #$80
    sta PPUCTRL          ; the flag is still set
    inx
    inx
    lda #0
    sta PPUCTRL
    lda seenX
    expect_value 1

    lda #$80
    sta streaming
    lda #2
    sta nmiMode
    lda frames
    clc
    adc #STREAM_FRAMES
    sta streamEnd
    lda #$80
    sta PPUCTRL
stream:
    brk
    .byte 0
    lda frames
    cmp streamEnd
    bne stream
    lda #0
    sta PPUCTRL
    sta streaming
    lda takeovers
    beq @none
    lda #1
@none:
    expect_value 1
    lda #1
    sta DONE
done:
    jmp done

nmi:
    pha
    txa
    pha
    lda nmiMode
    beq @count
    cmp #2
    beq @stream
    stx seenX            ; X as the interrupted code left it
    lda #0
    sta nmiMode
    jmp @count
@stream:
    tsx
    lda $0103, x         ; the pushed P
    and #$10
    beq @plain
    inc takeovers
    jmp @mix
@plain:
    inc plain
@mix:                    ; a delay that changes from frame to frame
    lda frames
    and #7
    tax
@delay:
    dex
    bpl @delay
@count:
    inc frames
    pla
    tax
    pla
    rti

irq:
    bit streaming
    bmi @return
    stx seenX
    pla
    sta seenP
    pha
    inc takenAll
    sta $E000            ; the line released
@return:
    rti

.segment "VECTORS"
    .word nmi, reset, irq
