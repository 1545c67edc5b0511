; Every opcode outside the documented set on the console's processor. Each
; check runs one with chosen A, X, Y, P, S and memory, and compares all six
; after it (P as PHP pushes it, S as it is left) with the values worked out
; by hand from each opcode's description; its addressing reaches the byte
; at $E0 (the zero-page modes) or $0680 (the others). A wrong instruction
; length shows too: a two-byte NOP's operand is INX, and a one-byte NOP is
; followed by PHP. Then the halting opcodes, one a reset: each runs from a
; stub whose address is at $44-$45 and whose next instruction would count
; at $43; after the twelfth reset $42 is 1.
;
; $10 the number of checks, $0200- the results (1 passed), $40 is 1 when
; the checks are done; $0300- eight bytes a check: A, X, Y, P, S, the
; memory byte, the opcode and the result. Two checks after the table:
; an unstable store whose index carries.

checks   = $10
scratch  = $30
DONE     = $40
resets   = $41
JAMS     = $42
jamRan   = $43
haltAt   = $44           ; $44-$45
got      = $50           ; $50-$57: A, X, Y, P, S, memory, opcode, result
want     = $58           ; $58-$5D
logAt    = $60           ; $60-$61
MZP      = $E0           ; the zero-page modes' byte
PZX      = $E2           ; (zero page,X)'s pointer to MABS
PZY      = $E4           ; (zero page),Y's pointer, MABS less Y
MABS     = $0680         ; the other modes' byte
results  = $0200
LOG      = $0300
SIN      = $EF           ; S before each opcode

.include "header.inc"
.include "checks.inc"

; One opcode: its inputs, then what it should leave.
.macro try op, mode, ain, xin, yin, pin, min, aout, xout, yout, pout, sout, mout
    lda #min
    sta MZP
    sta MABS
    lda #<(MABS - (yin))
    sta PZY
    lda #>(MABS - (yin))
    sta PZY+1
    ldx #SIN
    txs
    ldx #xin
    ldy #yin
    lda #pin
    pha
    lda #ain
    plp
  .if .xmatch({mode}, imp)
    .byte op
  .elseif .xmatch({mode}, imm)
    .byte op, min
  .elseif .xmatch({mode}, zp)
    .byte op, MZP
  .elseif .xmatch({mode}, zpx)
    .byte op, <(MZP - (xin))
  .elseif .xmatch({mode}, zpy)
    .byte op, <(MZP - (yin))
  .elseif .xmatch({mode}, abs)
    .byte op, <MABS, >MABS
  .elseif .xmatch({mode}, abx)
    .byte op, <(MABS - (xin)), >(MABS - (xin))
  .elseif .xmatch({mode}, aby)
    .byte op, <(MABS - (yin)), >(MABS - (yin))
  .elseif .xmatch({mode}, izx)
    .byte op, <(PZX - (xin))
  .elseif .xmatch({mode}, izy)
    .byte op, PZY
  .else
    .error "unknown mode"
  .endif
    php
    sta got
    stx got+1
    sty got+2
    pla
    sta got+3
    tsx
    stx got+4
    ldx #$FF
    txs
  .if .xmatch({mode}, zp) .or .xmatch({mode}, zpx) .or .xmatch({mode}, zpy) .or .xmatch({mode}, imm) .or .xmatch({mode}, imp)
    lda MZP
  .else
    lda MABS
  .endif
    sta got+5
    lda #op
    sta got+6
    lda #aout
    sta want
    lda #xout
    sta want+1
    lda #yout
    sta want+2
    lda #pout
    sta want+3
    lda #sout
    sta want+4
    lda #mout
    sta want+5
    jsr verify
.endmacro

; The families, one set of values each (A X Y P memory, then A X Y P S
; memory after).
; ASL $81 = $02, C; $10 OR $02 = $12
.macro slo op, mode
    try op, mode, $10, $05, $07, $24, $81,  $12, $05, $07, $35, SIN, $02
.endmacro
; ROL $C3 with C = $87, C; $F0 AND $87 = $80, N
.macro rla op, mode
    try op, mode, $F0, $05, $07, $25, $C3,  $80, $05, $07, $B5, SIN, $87
.endmacro
; LSR $03 = $01, C; $81 EOR $01 = $80, N
.macro sre op, mode
    try op, mode, $81, $05, $07, $24, $03,  $80, $05, $07, $B5, SIN, $01
.endmacro
; ROR $02 with C = $81, no C; $7F + $81 = $100: 0, Z and C, no V
.macro rra op, mode
    try op, mode, $7F, $05, $07, $25, $02,  $00, $05, $07, $37, SIN, $81
.endmacro
; $F3 AND $3E = $32 stored, the flags kept
.macro sax op, mode
    try op, mode, $F3, $3E, $07, $A5, $00,  $F3, $3E, $07, $B5, SIN, $32
.endmacro
; A and X $8F: N, Z cleared
.macro lax op, mode
    try op, mode, $00, $05, $07, $26, $8F,  $8F, $8F, $07, $B4, SIN, $8F
.endmacro
; DEC $41 = $40, compared with A $40: Z and C
.macro dcp op, mode
    try op, mode, $40, $05, $07, $24, $41,  $40, $05, $07, $37, SIN, $40
.endmacro
; INC $0F = $10; $80 - $10 = $70: C (no borrow) and V
.macro isc op, mode
    try op, mode, $80, $05, $07, $25, $0F,  $70, $05, $07, $75, SIN, $10
.endmacro
; every register, flag and byte as it was
.macro nop_case op, mode
    try op, mode, $12, $34, $56, $E7, $E8,  $12, $34, $56, $F7, SIN, $E8
.endmacro

.segment "CODE"

; got against want: one check, logged with what the opcode left.
verify:
    ldy #0
    ldx #1
@each:
    lda got, y
    cmp want, y
    beq @same
    ldx #0
@same:
    iny
    cpy #6
    bne @each
    stx got+7
    ldy #7
@log:
    lda got, y
    sta (logAt), y
    dey
    bpl @log
    lda logAt
    clc
    adc #8
    sta logAt
    bcc @logged
    inc logAt+1
@logged:
    txa
    jmp record

reset:
    sei
    cld
    ldx #$FF
    txs
    inc resets
    lda resets
    cmp #1
    beq @table
    jmp jamPhase
@table:
    lda #0
    sta $2000
    sta checks
    sta DONE
    lda #<LOG
    sta logAt
    lda #>LOG
    sta logAt+1
    lda #<MABS
    sta PZX
    lda #>MABS
    sta PZX+1

    slo $03, izx
    slo $07, zp
    slo $0F, abs
    slo $13, izy
    slo $17, zpx
    slo $1B, aby
    slo $1F, abx
    rla $23, izx
    rla $27, zp
    rla $2F, abs
    rla $33, izy
    rla $37, zpx
    rla $3B, aby
    rla $3F, abx
    sre $43, izx
    sre $47, zp
    sre $4F, abs
    sre $53, izy
    sre $57, zpx
    sre $5B, aby
    sre $5F, abx
    rra $63, izx
    rra $67, zp
    rra $6F, abs
    rra $73, izy
    rra $77, zpx
    rra $7B, aby
    rra $7F, abx
    sax $83, izx
    sax $87, zp
    sax $8F, abs
    sax $97, zpy
    lax $A3, izx
    lax $A7, zp
    lax $AF, abs
    lax $B3, izy
    lax $B7, zpy
    lax $BF, aby
    dcp $C3, izx
    dcp $C7, zp
    dcp $CF, abs
    dcp $D3, izy
    dcp $D7, zpx
    dcp $DB, aby
    dcp $DF, abx
    isc $E3, izx
    isc $E7, zp
    isc $EF, abs
    isc $F3, izy
    isc $F7, zpx
    isc $FB, aby
    isc $FF, abx

    ; $F0 AND $8F = $80: N, and C from bit 7
    try $0B, imm, $F0, $05, $07, $24, $8F,  $80, $05, $07, $B5, SIN, $8F
    try $2B, imm, $F0, $05, $07, $24, $8F,  $80, $05, $07, $B5, SIN, $8F
    ; $FF AND $03 = $03, shifted right: $01 and C
    try $4B, imm, $FF, $05, $07, $24, $03,  $01, $05, $07, $35, SIN, $03
    ; $FF AND $80, rotated right with C: $C0, N; C from bit 6, V = 1 XOR 0
    try $6B, imm, $FF, $05, $07, $25, $80,  $C0, $05, $07, $F5, SIN, $80
    ; X = ($F0 AND $3C) - $31 = $FF: borrow (no C), N
    try $CB, imm, $F0, $3C, $07, $25, $31,  $F0, $FF, $07, $B4, SIN, $31
    ; $50 - $B0 = $A0: borrow, N and V
    try $EB, imm, $50, $05, $07, $25, $B0,  $A0, $05, $07, $F4, SIN, $B0

    nop_case $1A, imp
    nop_case $3A, imp
    nop_case $5A, imp
    nop_case $7A, imp
    nop_case $DA, imp
    nop_case $FA, imp
    nop_case $80, imm
    nop_case $82, imm
    nop_case $89, imm
    nop_case $C2, imm
    nop_case $E2, imm
    nop_case $04, zp
    nop_case $44, zp
    nop_case $64, zp
    nop_case $14, zpx
    nop_case $34, zpx
    nop_case $54, zpx
    nop_case $74, zpx
    nop_case $D4, zpx
    nop_case $F4, zpx
    nop_case $0C, abs
    nop_case $1C, abx
    nop_case $3C, abx
    nop_case $5C, abx
    nop_case $7C, abx
    nop_case $DC, abx
    nop_case $FC, abx

    ; A = $F7 AND $7E AND $3D = $34: N and Z cleared
    try $8B, imm, $F7, $7E, $07, $A6, $3D,  $34, $7E, $07, $34, SIN, $3D
    ; A = X = $C5: N
    try $AB, imm, $00, $00, $07, $26, $C5,  $C5, $C5, $07, $B4, SIN, $C5
    ; the base $0679: stored AND $07 (its high byte + 1)
    ; $FF AND $F5 AND $07 = $05
    try $93, izy, $FF, $F5, $07, $A5, $00,  $FF, $F5, $07, $B5, SIN, $05
    try $9F, aby, $FF, $F5, $07, $A5, $00,  $FF, $F5, $07, $B5, SIN, $05
    ; S = $FF AND $F5, stored AND $07 = $05
    try $9B, aby, $FF, $F5, $07, $A5, $00,  $FF, $F5, $07, $B5, $F5, $05
    ; Y $FE AND $07 = $06 (X the index)
    try $9C, abx, $11, $07, $FE, $A5, $00,  $11, $07, $FE, $B5, SIN, $06
    ; X $FB AND $07 = $03 (Y the index)
    try $9E, aby, $11, $FB, $07, $A5, $00,  $11, $FB, $07, $B5, SIN, $03
    ; A = X = S = $F3 AND $EF = $E3: N, Z cleared
    try $BB, aby, $00, $05, $07, $26, $F3,  $E3, $E3, $07, $B4, $E3, $F3

    ; SHY $06F9,X with X = 7 carries into the high byte: Y $FE AND $07 =
    ; $06 is stored, at $0600 (that value as the high byte), not $0700
    lda #0
    sta $0600
    sta $0700
    ldy #$FE
    ldx #$07
    .byte $9C, $F9, $06
    lda #$06
    sta scratch
    lda $0600
    jsr expect
    lda #0
    sta scratch
    lda $0700
    jsr expect

    lda #1
    sta DONE

; The halting opcode of this reset, from its stub.
jamPhase:
    ldx resets
    dex
    cpx #12
    beq @all
    lda stubsLow, x
    sta haltAt
    lda stubsHigh, x
    sta haltAt+1
    jmp (haltAt)
@all:
    lda #1
    sta JAMS
forever:
    jmp forever

.macro jam_stub op
    .byte op
    inc jamRan           ; never reached
    jmp forever
.endmacro

stub0: jam_stub $02
stub1: jam_stub $12
stub2: jam_stub $22
stub3: jam_stub $32
stub4: jam_stub $42
stub5: jam_stub $52
stub6: jam_stub $62
stub7: jam_stub $72
stub8: jam_stub $92
stub9: jam_stub $B2
stub10: jam_stub $D2
stub11: jam_stub $F2

nmi:
irq:
    rti

.segment "RODATA"
stubsLow:
    .lobytes stub0, stub1, stub2, stub3, stub4, stub5, stub6, stub7, stub8, stub9, stub10, stub11
stubsHigh:
    .hibytes stub0, stub1, stub2, stub3, stub4, stub5, stub6, stub7, stub8, stub9, stub10, stub11

.segment "VECTORS"
    .word nmi, reset, irq
