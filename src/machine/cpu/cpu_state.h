// The emulated 6502's registers and the decode fields of the last
// instruction.
#pragma once

#include <cstdint>

namespace quazmir {

struct CpuState {
  int16_t a;  // registers, each 0..255
  int16_t x;
  int16_t y;
  int16_t s;
  int16_t p;  // N V 1 B D I Z C
  int32_t pc;
  uint8_t instructionBytes[3];
  int16_t opcode;
  int32_t operand1;  // a branch replaces it by its signed value
  int32_t operand2;
  int16_t operation;    // the second stage's operation code
  int16_t opcodeGroup;  // opcode & $1F, or a marker for the debugger
  int32_t previousPc;
  int32_t frameCount;
  double frameStartTime;  // clock reading at reset and each frame end
};
extern CpuState cpu;

constexpr int16_t kFlagN = 0x80;
constexpr int16_t kFlagV = 0x40;
constexpr int16_t kFlagB = 0x10;       // only in the copies PHP and BRK push
constexpr int16_t kStatusBit5 = 0x20;  // always 1
constexpr int16_t kFlagD = 0x08;
constexpr int16_t kFlagI = 0x04;
constexpr int16_t kFlagZ = 0x02;
constexpr int16_t kFlagC = 0x01;

// P as PLP and RTI set it from a pulled byte: B is not a bit of the
// register, and bit 5 always reads 1.
constexpr int16_t StatusFromPulled(int16_t pulled) {
  return static_cast<int16_t>((pulled & ~(kFlagB | kStatusBit5)) | kStatusBit5);
}

// opcodeGroup: the first stage's row (opcode & $1F), which names the
// addressing mode (row $0A: the accumulator); the execution replaces it by a
// marker where the row alone would mislead the debugger's instruction line.
constexpr int16_t kGroupAccumulator = 10;
constexpr int16_t kGroupJsr = 32;
constexpr int16_t kGroupJmpIndirect = 33;
constexpr int16_t kGroupBreakReturn = 35;  // BRK, RTI, RTS
constexpr int16_t kGroupRegister = 36;     // TXA, TAX, DEX, NOP
constexpr int kGroupCount = 37;

// The few opcodes of the zero page,X and absolute,X rows that index by Y
// instead: LDX and STX zero page ($B6, $96) and LDX absolute ($BE).
constexpr bool IndexesZeroPageByY(int16_t opcode) { return opcode == 0x96 || opcode == 0xB6; }
constexpr bool IndexesAbsoluteByY(int16_t opcode) { return opcode == 0xBE; }

void ResetCpuState();

}  // namespace quazmir
