// The console processor's opcode table: each opcode's operation and
// addressing mode, shared by its fetch and its execution.
#pragma once

#include <array>
#include <cstdint>

namespace quazmir::console {

enum class Mode : uint8_t {
  Implied,  // also the accumulator, the stack and the control flow
  Immediate,
  ZeroPage,
  ZeroPageX,
  ZeroPageY,
  Absolute,
  AbsoluteX,
  AbsoluteY,
  IndexedIndirect,  // (zero page,X)
  IndirectIndexed,  // (zero page),Y
  Relative,
  Indirect,  // JMP ($xxxx)
};

enum class Op : uint8_t {
  // reads
  Ora,
  And,
  Eor,
  Adc,
  Sbc,
  Cmp,
  Cpx,
  Cpy,
  Bit,
  Lda,
  Ldx,
  Ldy,
  Lax,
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
  Jam,
};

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
      return 2;
  }
}

extern const std::array<OpcodeEntry, 256> kOpcodes;

}  // namespace quazmir::console
