// The console processor's opcode table: each opcode's operation and
// addressing mode, shared by its fetch and its execution.
#pragma once

#include <array>
#include <cstdint>

namespace quazmir::console {

enum class Mode : uint8_t {
  // Brk has this mode too and so counts as one byte, although the 6502 pushes the address two past
  // the BRK opcode as its return address.
  Implied,  // also the accumulator, the stack and the control flow
  Immediate,
  ZeroPage,
  ZeroPageX,
  // Used just by $96, $97, $B6 and $B7 (Stx, Sax, Ldx, Lax), where X itself takes part in the
  // transfer and Y indexes instead.
  ZeroPageY,
  Absolute,
  AbsoluteX,
  AbsoluteY,
  // X is added before the pointer is read, and the 6502 keeps the sum in page zero: operand $FF
  // with X = 2 takes the pointer from $01 and $02.
  IndexedIndirect,  // (zero page,X)
  // Y is added after the pointer is read, so the address can run into the next page.
  IndirectIndexed,  // (zero page),Y
  // The signed byte counts from the address after the two-byte instruction, so $FE (-2) branches
  // back to the branch itself.
  Relative,
  Indirect,  // JMP ($xxxx)
};

enum class Op : uint8_t {
  // reads
  Ora,
  And,
  Eor,
  Adc,
  // Immediate Sbc has two opcodes, $E9 and $EB, so an entry can't be turned back into its opcode.
  Sbc,
  Cmp,
  Cpx,
  Cpy,
  Bit,
  Lda,
  Ldx,
  Ldy,
  Lax,
  // Listed with the reads because many of its opcodes carry an operand that must still be skipped:
  // $EA takes one byte, $80 two and $0C three.
  Nop,
  Anc,
  Alr,
  Arr,
  Axs,
  Xaa,
  Lxa,
  Las,
  // writes
  Sta,
  Stx,
  Sty,
  Sax,
  Sha,
  Tas,
  Shy,
  Shx,
  // read-modify-writes, on memory or (implied) the accumulator
  Asl,
  Lsr,
  Rol,
  Ror,
  Inc,
  Dec,
  // From here to Isc, an opcode pairs the read-modify-write one below it with the accumulator
  // operation two below it, on the same address: $07 is Asl ($06) followed by Ora ($05).
  Slo,
  Rla,
  Sre,
  Rra,
  Dcp,
  Isc,
  // the rest
  Brk,
  Jsr,
  Rti,
  Rts,
  Php,
  Plp,
  Pha,
  Pla,
  Jmp,
  // All eight branches share this value, so the condition must come from the opcode: bits 7-6 pick
  // N, V, C or Z and bit 5 the value wanted. $D0 has 3 and 0 there, so it is taken when Z is
  // clear.
  Branch,
  Clc,
  Sec,
  Cli,
  Sei,
  Clv,
  Cld,
  Sed,
  Dey,
  Dex,
  Iny,
  Inx,
  Tax,
  Tay,
  Txa,
  Tya,
  Tsx,
  Txs,
  // The 6502 stops on these opcodes until a reset, so the table's one-byte length leads to no next
  // instruction.
  Jam,
};

// Found by using the opcode as the index into kOpcodes, so the order of the rows there is the
// decoding itself.
struct OpcodeEntry {
  Op op;
  Mode mode;
};

// How many bytes the instruction takes from the program counter.
constexpr int16_t InstructionLength(Mode mode) {
  switch (mode) {
    case Mode::Implied:
      return 1;
    case Mode::Absolute:
    case Mode::AbsoluteX:
    case Mode::AbsoluteY:
    case Mode::Indirect:
      return 3;
    default:
      // One operand byte: immediate, the zero page modes, both indirect zero page modes and
      // relative. A new mode lands here unless it gets its own case.
      return 2;
  }
}

namespace opcode_names {

using enum Op;
// Short names keep eight entries to a table row. The using directive below also opens them, and
// the Op names, to the whole of quazmir::console, where a second declaration of one makes its
// unqualified use ambiguous.
constexpr Mode Imp = Mode::Implied, Imm = Mode::Immediate, Zp = Mode::ZeroPage,
               Zpx = Mode::ZeroPageX, Zpy = Mode::ZeroPageY, Abs = Mode::Absolute,
               Abx = Mode::AbsoluteX, Aby = Mode::AbsoluteY, Izx = Mode::IndexedIndirect,
               Izy = Mode::IndirectIndexed, Rel = Mode::Relative, Ind = Mode::Indirect;

}  // namespace opcode_names

using namespace opcode_names;

// clang-format off
inline constexpr std::array<OpcodeEntry, 256> kOpcodes = {{
    // x0        x1        x2        x3        x4        x5        x6        x7
    // x8        x9        xA        xB        xC        xD        xE        xF
    {Brk, Imp}, {Ora, Izx}, {Jam, Imp}, {Slo, Izx}, {Nop, Zp},  {Ora, Zp},  {Asl, Zp},  {Slo, Zp},   // 00
    {Php, Imp}, {Ora, Imm}, {Asl, Imp}, {Anc, Imm}, {Nop, Abs}, {Ora, Abs}, {Asl, Abs}, {Slo, Abs},  // 08
    {Branch, Rel}, {Ora, Izy}, {Jam, Imp}, {Slo, Izy}, {Nop, Zpx}, {Ora, Zpx}, {Asl, Zpx}, {Slo, Zpx},  // 10
    {Clc, Imp}, {Ora, Aby}, {Nop, Imp}, {Slo, Aby}, {Nop, Abx}, {Ora, Abx}, {Asl, Abx}, {Slo, Abx},  // 18
    {Jsr, Abs}, {And, Izx}, {Jam, Imp}, {Rla, Izx}, {Bit, Zp},  {And, Zp},  {Rol, Zp},  {Rla, Zp},   // 20
    {Plp, Imp}, {And, Imm}, {Rol, Imp}, {Anc, Imm}, {Bit, Abs}, {And, Abs}, {Rol, Abs}, {Rla, Abs},  // 28
    {Branch, Rel}, {And, Izy}, {Jam, Imp}, {Rla, Izy}, {Nop, Zpx}, {And, Zpx}, {Rol, Zpx}, {Rla, Zpx},  // 30
    {Sec, Imp}, {And, Aby}, {Nop, Imp}, {Rla, Aby}, {Nop, Abx}, {And, Abx}, {Rol, Abx}, {Rla, Abx},  // 38
    {Rti, Imp}, {Eor, Izx}, {Jam, Imp}, {Sre, Izx}, {Nop, Zp},  {Eor, Zp},  {Lsr, Zp},  {Sre, Zp},   // 40
    {Pha, Imp}, {Eor, Imm}, {Lsr, Imp}, {Alr, Imm}, {Jmp, Abs}, {Eor, Abs}, {Lsr, Abs}, {Sre, Abs},  // 48
    {Branch, Rel}, {Eor, Izy}, {Jam, Imp}, {Sre, Izy}, {Nop, Zpx}, {Eor, Zpx}, {Lsr, Zpx}, {Sre, Zpx},  // 50
    {Cli, Imp}, {Eor, Aby}, {Nop, Imp}, {Sre, Aby}, {Nop, Abx}, {Eor, Abx}, {Lsr, Abx}, {Sre, Abx},  // 58
    {Rts, Imp}, {Adc, Izx}, {Jam, Imp}, {Rra, Izx}, {Nop, Zp},  {Adc, Zp},  {Ror, Zp},  {Rra, Zp},   // 60
    {Pla, Imp}, {Adc, Imm}, {Ror, Imp}, {Arr, Imm}, {Jmp, Ind}, {Adc, Abs}, {Ror, Abs}, {Rra, Abs},  // 68
    {Branch, Rel}, {Adc, Izy}, {Jam, Imp}, {Rra, Izy}, {Nop, Zpx}, {Adc, Zpx}, {Ror, Zpx}, {Rra, Zpx},  // 70
    {Sei, Imp}, {Adc, Aby}, {Nop, Imp}, {Rra, Aby}, {Nop, Abx}, {Adc, Abx}, {Ror, Abx}, {Rra, Abx},  // 78
    {Nop, Imm}, {Sta, Izx}, {Nop, Imm}, {Sax, Izx}, {Sty, Zp},  {Sta, Zp},  {Stx, Zp},  {Sax, Zp},   // 80
    {Dey, Imp}, {Nop, Imm}, {Txa, Imp}, {Xaa, Imm}, {Sty, Abs}, {Sta, Abs}, {Stx, Abs}, {Sax, Abs},  // 88
    {Branch, Rel}, {Sta, Izy}, {Jam, Imp}, {Sha, Izy}, {Sty, Zpx}, {Sta, Zpx}, {Stx, Zpy}, {Sax, Zpy},  // 90
    {Tya, Imp}, {Sta, Aby}, {Txs, Imp}, {Tas, Aby}, {Shy, Abx}, {Sta, Abx}, {Shx, Aby}, {Sha, Aby},  // 98
    {Ldy, Imm}, {Lda, Izx}, {Ldx, Imm}, {Lax, Izx}, {Ldy, Zp},  {Lda, Zp},  {Ldx, Zp},  {Lax, Zp},   // A0
    {Tay, Imp}, {Lda, Imm}, {Tax, Imp}, {Lxa, Imm}, {Ldy, Abs}, {Lda, Abs}, {Ldx, Abs}, {Lax, Abs},  // A8
    {Branch, Rel}, {Lda, Izy}, {Jam, Imp}, {Lax, Izy}, {Ldy, Zpx}, {Lda, Zpx}, {Ldx, Zpy}, {Lax, Zpy},  // B0
    {Clv, Imp}, {Lda, Aby}, {Tsx, Imp}, {Las, Aby}, {Ldy, Abx}, {Lda, Abx}, {Ldx, Aby}, {Lax, Aby},  // B8
    {Cpy, Imm}, {Cmp, Izx}, {Nop, Imm}, {Dcp, Izx}, {Cpy, Zp},  {Cmp, Zp},  {Dec, Zp},  {Dcp, Zp},   // C0
    {Iny, Imp}, {Cmp, Imm}, {Dex, Imp}, {Axs, Imm}, {Cpy, Abs}, {Cmp, Abs}, {Dec, Abs}, {Dcp, Abs},  // C8
    {Branch, Rel}, {Cmp, Izy}, {Jam, Imp}, {Dcp, Izy}, {Nop, Zpx}, {Cmp, Zpx}, {Dec, Zpx}, {Dcp, Zpx},  // D0
    {Cld, Imp}, {Cmp, Aby}, {Nop, Imp}, {Dcp, Aby}, {Nop, Abx}, {Cmp, Abx}, {Dec, Abx}, {Dcp, Abx},  // D8
    {Cpx, Imm}, {Sbc, Izx}, {Nop, Imm}, {Isc, Izx}, {Cpx, Zp},  {Sbc, Zp},  {Inc, Zp},  {Isc, Zp},   // E0
    {Inx, Imp}, {Sbc, Imm}, {Nop, Imp}, {Sbc, Imm}, {Cpx, Abs}, {Sbc, Abs}, {Inc, Abs}, {Isc, Abs},  // E8
    {Branch, Rel}, {Sbc, Izy}, {Jam, Imp}, {Isc, Izy}, {Nop, Zpx}, {Sbc, Zpx}, {Inc, Zpx}, {Isc, Zpx},  // F0
    {Sed, Imp}, {Sbc, Aby}, {Nop, Imp}, {Isc, Aby}, {Nop, Abx}, {Sbc, Abx}, {Inc, Abx}, {Isc, Abx},  // F8
}};
// clang-format on

}  // namespace quazmir::console
