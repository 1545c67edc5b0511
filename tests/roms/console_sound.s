; The console's sound unit as a program sees it. $0300: $4015 with the
; four length counters loaded; $0301: after $4015 = 0. The frame
; interrupt after a $4017 write of 0: the turns of a 14-cycle loop until
; it ($0302-$0303), $4015 as the handler first reads it ($0304) and again
; ($0305). The interrupts that come while a loop of about 60,000 cycles
; runs, in 5-step mode ($0306) and with the inhibit bit ($0307). The
; sample interrupt of a 17-byte sample at 54 cycles a bit: the turns until
; it ($0308-$0309) and $4015 in its handler ($030A). Last the turns of the
; 14-cycle loop between two vertical-blank interrupts without a sample
; ($030B-$030C) and with one looping at 54 cycles a bit ($030D-$030E),
; whose fetches halt the processor. $031F = $C3 when done.
.include "header.inc"
.include "warm_up.inc"

results = $0300
frames  = $00          ; counted by the vertical-blank handler
count   = $01          ; $01-$02: a loop's turns
got     = $03          ; set by the request's handler
irqs    = $04          ; the request's entries
first   = $05          ; $4015 as the handler read it
second  = $06
kind    = $07          ; 0: the frame interrupt's handler, 1: the sample's

.macro count_until_request
    .local turn, same
    lda #0
    sta count
    sta count+1
    sta got
turn:
    inc count          ; 5
    bne same           ; 3, taken but once in 256 turns
    inc count+1
same:
    lda got            ; 3
    beq turn           ; 3
.endmacro

; About 60,000 cycles: 240 turns of 250 cycles.
.macro wait_long
    .local outer, inner
    ldx #240
outer:
    ldy #49
inner:
    dey                ; 2
    bne inner          ; 3
    dex
    bne outer
.endmacro

.macro frame_turns slot
    .local wait, turn, same
    lda #0
    sta frames
wait:
    lda frames
    beq wait
    lda #0
    sta count
    sta count+1
turn:
    inc count          ; 5
    bne same           ; 3
    inc count+1
same:
    lda frames         ; 3
    cmp #2             ; 2
    bne turn           ; 3
    lda count
    sta results+slot
    lda count+1
    sta results+slot+1
.endmacro

.segment "CODE"
reset:
    sei
    ldx #$FF
    txs
    lda #$40           ; no frame interrupt while setting up
    sta $4017
    warm_up
    ; the length counters
    lda #$0F
    sta $4015
    lda #$08
    sta $4003
    sta $4007
    sta $400B
    sta $400F
    lda $4015
    sta results+0
    lda #0
    sta $4015
    lda $4015
    sta results+1
    ; the frame interrupt, 4-step mode
    lda #0
    sta kind
    sta irqs
    sta $4017
    cli
    count_until_request
    sei
    lda count
    sta results+2
    lda count+1
    sta results+3
    lda first
    sta results+4
    lda second
    sta results+5
    ; 5-step mode and the inhibit bit: none
    lda #0
    sta irqs
    lda #$80
    sta $4017
    cli
    wait_long
    sei
    lda irqs
    sta results+6
    lda #$40
    sta $4017
    cli
    wait_long
    sei
    lda irqs
    sta results+7
    ; the sample interrupt
    lda #1
    sta kind
    lda #$8F           ; interrupt on, no loop, 54 cycles a bit
    sta $4010
    lda #0
    sta $4012          ; $C000
    lda #1
    sta $4013          ; 17 bytes
    lda #$10
    sta $4015
    cli
    count_until_request
    sei
    lda count
    sta results+8
    lda count+1
    sta results+9
    lda first
    sta results+10
    ; the fetches' halts
    lda #$80
    sta $2000
    frame_turns 11
    lda #$4F           ; looping, 54 cycles a bit
    sta $4010
    lda #$10
    sta $4015
    frame_turns 13
    lda #0
    sta $4015
    lda #$C3
    sta results+31
done:
    jmp done

nmi:
    inc frames
    rti

; The frame interrupt is acknowledged by reading $4015, the sample's by
; writing it.
irq:
    pha
    inc irqs
    lda $4015
    sta first
    lda $4015
    sta second
    lda kind
    beq acknowledged
    lda #0
    sta $4015
acknowledged:
    lda #1
    sta got
    pla
    rti

.segment "SAMPLES"
    .res 17, $55

.segment "VECTORS"
    .word nmi, reset, irq
