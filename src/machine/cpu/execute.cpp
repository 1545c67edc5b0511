// The two stages of an instruction. The first stage, chosen by the low five
// bits of the opcode, either carries out a complete instruction or works out
// the effective address of the addressing mode and turns the opcode into the
// opcode of the same instruction in absolute addressing. The second stage,
// chosen by that operation code, carries the operation out on the address,
// so each memory operation exists once whatever its addressing mode.
#include "machine/cpu/execute.h"

#include <array>

#include "machine/bus/address_space.h"
#include "machine/clock/clock_state.h"
#include "machine/cpu/cpu_state.h"
#include "machine/cpu/processor_access.h"

namespace quazmir {
namespace {

constexpr int32_t kBreakVector = 0xFFFE;
// PHP and BRK push P with bits 5 and 4 set.
constexpr int16_t kPushedStatusBits = kStatusBit5 | kFlagB;

void SetFlag(int16_t flag, bool on) {
  cpu.p = static_cast<int16_t>(on ? (cpu.p | flag) : (cpu.p & ~flag));
}

bool FlagSet(int16_t flag) { return (cpu.p & flag) != 0; }

void SetNZ(int32_t value) {
  SetFlag(kFlagZ, value == 0);
  SetFlag(kFlagN, (value & 0x80) != 0);
}

int32_t AbsoluteOperand() { return cpu.operand2 * 256 + cpu.operand1; }

// Ends a first stage that leaves work to the second.
int32_t Addressed(int32_t address, int operationOffset, int32_t cycles, int32_t length) {
  cpu.operation = static_cast<int16_t>(cpu.opcode + operationOffset);
  machineClock.cycles += cycles;
  cpu.pc += length;
  return address;
}

// Ends a first stage that has carried out the whole instruction. The
// returned address is never used: no second-stage entry matches an
// operation left equal to the opcode of a complete instruction.
int32_t Completed(int32_t cycles, int32_t length) {
  machineClock.cycles += cycles;
  cpu.pc += length;
  return 0;
}

// ---- First stage: addressing modes ----------------------------------------

// The second stage is keyed by the opcode of the same instruction with
// absolute addressing, in rows $0C-$0E of the opcode's column; each mode's
// rows lie a whole number of fours from those, and the offset moves there.
constexpr int kFromRows00 = 0x0C - 0x00;  // immediate $80-$E0 and LDX, (zero page,X)
constexpr int kFromRows04 = 0x0C - 0x04;  // zero page
constexpr int kFromRows08 = 0x0C - 0x08;  // immediate, accumulator
constexpr int kFromRows0C = 0x0C - 0x0C;  // absolute
constexpr int kFromRows10 = 0x0C - 0x10;  // (zero page),Y
constexpr int kFromRows14 = 0x0C - 0x14;  // zero page indexed
constexpr int kFromRows18 = 0x0C - 0x18;  // absolute,Y
constexpr int kFromRows1C = 0x0C - 0x1C;  // absolute indexed

// The cycles of the addressing itself; the operation adds 2 for a read or
// a write and 4 for a read-modify-write (a read in all: immediate 2, zero
// page 3, absolute and indexed 4, (zero page),Y 5, (zero page,X) 6).
constexpr int32_t kImmediateCycles = 0;
constexpr int32_t kIndexedIndirectCycles = 4;
constexpr int32_t kZeroPageCycles = 1;
constexpr int32_t kAccumulatorCycles = -2;  // with the read-modify-write's 4: 2 in all
constexpr int32_t kAbsoluteCycles = 2;
constexpr int32_t kIndirectIndexedCycles = 3;
constexpr int32_t kIndexedCycles = 2;  // zero page or absolute, by X or Y

// Instruction lengths in bytes.
constexpr int32_t kOpcodeOnly = 1;
constexpr int32_t kByteOperand = 2;
constexpr int32_t kWordOperand = 3;

int32_t ImmediateInRows00() {
  return Addressed(kImmediateAddress, kFromRows00, kImmediateCycles, kByteOperand);
}
int32_t ImmediateInRow09() {
  return Addressed(kImmediateAddress, kFromRows08, kImmediateCycles, kByteOperand);
}

// (zero page,X): the pointer's high byte is read first.
int32_t IndexedIndirect() {
  int32_t low = (cpu.x + cpu.operand1) & 0xFF;
  int32_t high = (low + 1) & 0xFF;
  const int32_t highByte = CpuRead(high);
  const int32_t lowByte = CpuRead(low);
  return Addressed(highByte * 256 + lowByte, kFromRows00, kIndexedIndirectCycles, kByteOperand);
}

int32_t ZeroPage() { return Addressed(cpu.operand1, kFromRows04, kZeroPageCycles, kByteOperand); }

int32_t Accumulator() {
  return Addressed(kAccumulatorAddress, kFromRows08, kAccumulatorCycles, kOpcodeOnly);
}

int32_t Absolute() {
  return Addressed(AbsoluteOperand(), kFromRows0C, kAbsoluteCycles, kWordOperand);
}

// (zero page),Y: the pointer's high byte is read first; the sum is not
// wrapped at $FFFF.
int32_t IndirectIndexed() {
  int32_t low = cpu.operand1;
  int32_t high = (cpu.operand1 + 1) & 0xFF;
  const int32_t highByte = CpuRead(high);
  const int32_t lowByte = CpuRead(low);
  return Addressed(highByte * 256 + lowByte + cpu.y, kFromRows10, kIndirectIndexedCycles,
                   kByteOperand);
}

int32_t ZeroPageIndexed() {
  const bool byY = IndexesZeroPageByY(cpu.opcode);
  return Addressed(((byY ? cpu.y : cpu.x) + cpu.operand1) & 0xFF, kFromRows14, kIndexedCycles,
                   kByteOperand);
}

int32_t AbsoluteY() {
  return Addressed(AbsoluteOperand() + cpu.y, kFromRows18, kIndexedCycles, kWordOperand);
}

int32_t AbsoluteIndexed() {
  const bool byY = IndexesAbsoluteByY(cpu.opcode);
  return Addressed(AbsoluteOperand() + (byY ? cpu.y : cpu.x), kFromRows1C, kIndexedCycles,
                   kWordOperand);
}

// ---- First stage: complete instructions -------------------------------------

int32_t PushReturnAddress(int32_t address) {
  StackPush(static_cast<int16_t>(address >> 8));
  StackPush(static_cast<int16_t>(address & 0xFF));
  return address;
}

int32_t PullAddress() {
  const int32_t low = StackPull();
  const int32_t high = StackPull();
  return high * 256 + low;
}

int32_t Brk() {
  PushReturnAddress(cpu.pc + 2);
  StackPush(static_cast<int16_t>(cpu.p | kPushedStatusBits));
  SetFlag(kFlagI, true);
  cpu.pc = ReadVector(kBreakVector);
  cpu.opcodeGroup = kGroupBreakReturn;
  return Completed(7, 0);
}

// The pushed address is that of the instruction's last byte.
int32_t Jsr() {
  PushReturnAddress(cpu.pc + 2);
  cpu.pc = AbsoluteOperand();
  cpu.opcodeGroup = kGroupJsr;
  return Completed(6, 0);
}

int32_t Rti() {
  cpu.p = StatusFromPulled(StackPull());
  cpu.pc = PullAddress();
  cpu.opcodeGroup = kGroupBreakReturn;
  return Completed(7, 0);
}

int32_t Rts() {
  cpu.pc = PullAddress() + 1;
  cpu.opcodeGroup = kGroupBreakReturn;
  return Completed(6, 0);
}

int32_t Php() {
  StackPush(static_cast<int16_t>(cpu.p | kPushedStatusBits));
  return Completed(3, 1);
}
int32_t Plp() {
  cpu.p = StatusFromPulled(StackPull());
  return Completed(4, 1);
}
int32_t Pha() {
  StackPush(cpu.a);
  return Completed(3, 1);
}
int32_t Pla() {
  cpu.a = StackPull();
  SetNZ(cpu.a);
  return Completed(4, 1);
}

// Register steps and copies, each setting N and Z from the new value.
int32_t Load(int16_t& target, int32_t value) {
  target = static_cast<int16_t>(value & 0xFF);
  SetNZ(target);
  return Completed(2, 1);
}
int32_t Dey() { return Load(cpu.y, cpu.y - 1); }
int32_t Iny() { return Load(cpu.y, cpu.y + 1); }
int32_t Inx() { return Load(cpu.x, cpu.x + 1); }
int32_t Tay() { return Load(cpu.y, cpu.a); }
int32_t Tya() { return Load(cpu.a, cpu.y); }
int32_t Tsx() { return Load(cpu.x, cpu.s); }
int32_t Dex() {
  cpu.opcodeGroup = kGroupRegister;
  return Load(cpu.x, cpu.x - 1);
}
int32_t Tax() {
  cpu.opcodeGroup = kGroupRegister;
  return Load(cpu.x, cpu.a);
}
int32_t Txa() {
  cpu.opcodeGroup = kGroupRegister;
  return Load(cpu.a, cpu.x);
}
int32_t Txs() {
  cpu.s = cpu.x;
  return Completed(2, 1);
}
int32_t Nop() {
  cpu.opcodeGroup = kGroupRegister;
  return Completed(2, 1);
}

// Opcodes outside the instruction set whose first stage has nothing to do
// run as one-byte NOPs, so the machine never stalls on them.
int32_t Unused() { return Completed(2, 1); }

int32_t SetStatusFlag(int16_t flag, bool on) {
  SetFlag(flag, on);
  return Completed(2, 1);
}
int32_t Clc() { return SetStatusFlag(kFlagC, false); }
int32_t Sec() { return SetStatusFlag(kFlagC, true); }
int32_t Cli() { return SetStatusFlag(kFlagI, false); }
int32_t Sei() { return SetStatusFlag(kFlagI, true); }
int32_t Clv() { return SetStatusFlag(kFlagV, false); }
int32_t Cld() { return SetStatusFlag(kFlagD, false); }
int32_t Sed() { return SetStatusFlag(kFlagD, true); }

// The pointer's high byte may lie in the next page.
int32_t JmpIndirect() {
  int32_t low = AbsoluteOperand();
  int32_t high = low + 1;
  const int32_t lowByte = CpuRead(low);
  const int32_t highByte = CpuRead(high);
  cpu.pc = highByte * 256 + lowByte;
  cpu.opcodeGroup = kGroupJmpIndirect;
  return Completed(5, 0);
}

// Bits 7-6 of a branch opcode pick the flag, bit 5 the value it must have.
constexpr int16_t kBranchFlags[4] = {kFlagN, kFlagV, kFlagC, kFlagZ};

int32_t Branch() {
  if (cpu.operand1 >= 128) cpu.operand1 -= 256;
  const bool wanted = (cpu.opcode & 0x20) != 0;
  if (FlagSet(kBranchFlags[cpu.opcode >> 6]) == wanted) cpu.pc += cpu.operand1;
  return Completed(2, 2);
}

// ---- First stage tables ------------------------------------------------------

using FirstStageStep = int32_t (*)();

// The groups of complete instructions, by bits 7-5 of the opcode.
constexpr FirstStageStep kGroup00[8] = {
    Brk, Jsr, Rti, Rts, ImmediateInRows00, ImmediateInRows00, ImmediateInRows00, ImmediateInRows00};
constexpr FirstStageStep kGroup08[8] = {Php, Plp, Pha, Pla, Dey, Tay, Iny, Inx};
constexpr FirstStageStep kGroup0A[8] = {Accumulator, Accumulator, Accumulator, Accumulator,
                                        Txa,         Tax,         Dex,         Nop};
constexpr FirstStageStep kGroup0C[8] = {Absolute, Absolute, Absolute, JmpIndirect,
                                        Absolute, Absolute, Absolute, Absolute};
constexpr FirstStageStep kGroup18[8] = {Clc, Sec, Cli, Sei, Tya, Clv, Cld, Sed};
constexpr FirstStageStep kGroup1A[8] = {Unused, Unused, Unused, Unused, Txs, Tsx, Unused, Unused};

int32_t Group00() { return kGroup00[cpu.opcode >> 5](); }
int32_t Group08() { return kGroup08[cpu.opcode >> 5](); }
int32_t Group0A() { return kGroup0A[cpu.opcode >> 5](); }
int32_t Group0C() { return kGroup0C[cpu.opcode >> 5](); }
int32_t Group18() { return kGroup18[cpu.opcode >> 5](); }
int32_t Group1A() { return kGroup1A[cpu.opcode >> 5](); }

constexpr FirstStageStep kFirstStage[32] = {
    Group00,            // 0x00 BRK JSR RTI RTS, immediate $80 $A0 $C0 $E0
    IndexedIndirect,    // 0x01 (zero page,X)
    ImmediateInRows00,  // 0x02 immediate (LDX)
    Unused,             // 0x03
    ZeroPage,           // 0x04 zero page
    ZeroPage,           // 0x05 zero page
    ZeroPage,           // 0x06 zero page
    Unused,             // 0x07
    Group08,            // 0x08 PHP PLP PHA PLA DEY TAY INY INX
    ImmediateInRow09,   // 0x09 immediate
    Group0A,            // 0x0A accumulator, TXA TAX DEX NOP
    Unused,             // 0x0B
    Group0C,            // 0x0C absolute, JMP indirect
    Absolute,           // 0x0D absolute
    Absolute,           // 0x0E absolute
    Unused,             // 0x0F
    Branch,             // 0x10 BPL BMI BVC BVS BCC BCS BNE BEQ
    IndirectIndexed,    // 0x11 (zero page),Y
    Unused,             // 0x12
    Unused,             // 0x13
    ZeroPageIndexed,    // 0x14 zero page,X
    ZeroPageIndexed,    // 0x15 zero page,X
    ZeroPageIndexed,    // 0x16 zero page,X; zero page,Y for $96 $B6
    Unused,             // 0x17
    Group18,            // 0x18 CLC SEC CLI SEI TYA CLV CLD SED
    AbsoluteY,          // 0x19 absolute,Y
    Group1A,            // 0x1A TXS TSX
    Unused,             // 0x1B
    AbsoluteIndexed,    // 0x1C absolute,X
    AbsoluteIndexed,    // 0x1D absolute,X
    AbsoluteIndexed,    // 0x1E absolute,X; absolute,Y for $BE
    Unused,             // 0x1F
};

// ---- Second stage: operations on the effective address ----------------------

void Ora(int32_t& address) {
  cpu.a |= CpuRead(address);
  SetNZ(cpu.a);
  machineClock.cycles += 2;
}
void And(int32_t& address) {
  cpu.a &= CpuRead(address);
  SetNZ(cpu.a);
  machineClock.cycles += 2;
}
void Eor(int32_t& address) {
  cpu.a ^= CpuRead(address);
  SetNZ(cpu.a);
  machineClock.cycles += 2;
}

void LoadFrom(int16_t& target, int32_t& address) {
  target = CpuRead(address);
  SetNZ(target);
  machineClock.cycles += 2;
}
void Lda(int32_t& address) { LoadFrom(cpu.a, address); }
void Ldx(int32_t& address) { LoadFrom(cpu.x, address); }
void Ldy(int32_t& address) { LoadFrom(cpu.y, address); }

void Sta(int32_t& address) {
  CpuWrite(address, cpu.a);
  machineClock.cycles += 2;
}
void Stx(int32_t& address) {
  CpuWrite(address, cpu.x);
  machineClock.cycles += 2;
}
void Sty(int32_t& address) {
  CpuWrite(address, cpu.y);
  machineClock.cycles += 2;
}

void Compare(int16_t reg, int32_t& address) {
  const int32_t difference = reg - CpuRead(address);
  SetFlag(kFlagC, difference >= 0);
  SetFlag(kFlagZ, difference == 0);
  SetFlag(kFlagN, (difference & 0x80) != 0);
  machineClock.cycles += 2;
}
void Cmp(int32_t& address) { Compare(cpu.a, address); }
void Cpx(int32_t& address) { Compare(cpu.x, address); }
void Cpy(int32_t& address) { Compare(cpu.y, address); }

// Read-modify-write: the write goes to the address as the read folded it,
// the unchanged value first and then the result.
void WriteBack(int32_t& address, int32_t value, int32_t result) {
  CpuWriteModified(address, static_cast<int16_t>(value), static_cast<int16_t>(result));
  SetNZ(result);
  machineClock.cycles += 4;
}
void Asl(int32_t& address) {
  const int32_t value = CpuRead(address);
  SetFlag(kFlagC, (value & 0x80) != 0);
  WriteBack(address, value, (value * 2) & 0xFF);
}
void Rol(int32_t& address) {
  const int32_t value = CpuRead(address);
  const int32_t result = value * 2 + (cpu.p & kFlagC);
  SetFlag(kFlagC, (result & 0x100) != 0);
  WriteBack(address, value, result & 0xFF);
}
void Lsr(int32_t& address) {
  const int32_t value = CpuRead(address);
  SetFlag(kFlagC, (value & 0x01) != 0);
  WriteBack(address, value, value >> 1);
}
void Ror(int32_t& address) {
  const int32_t value = CpuRead(address);
  const int32_t result = (value >> 1) + (cpu.p & kFlagC) * 128;
  SetFlag(kFlagC, (value & 0x01) != 0);
  WriteBack(address, value, result);
}
void Dec(int32_t& address) {
  const int32_t value = CpuRead(address);
  WriteBack(address, value, (value - 1) & 0xFF);
}
void Inc(int32_t& address) {
  const int32_t value = CpuRead(address);
  WriteBack(address, value, (value + 1) & 0xFF);
}

void Jmp(int32_t&) {
  cpu.pc = AbsoluteOperand();
  machineClock.cycles += 1;
}

void Bit(int32_t& address) {
  const int32_t value = CpuRead(address);
  SetFlag(kFlagZ, (cpu.a & value) == 0);
  SetFlag(kFlagN, (value & 0x80) != 0);
  SetFlag(kFlagV, (value & 0x40) != 0);
  machineClock.cycles += 2;
}

// Overflow: both operands of one sign and a result of the other.
void Adc(int32_t& address) {
  const int32_t value = CpuRead(address);
  const int32_t sum = cpu.a + value + (cpu.p & kFlagC);
  SetFlag(kFlagC, sum > 0xFF);
  SetFlag(kFlagV, (~(cpu.a ^ value) & (cpu.a ^ sum) & 0x80) != 0);
  cpu.a = static_cast<int16_t>(sum & 0xFF);
  SetNZ(cpu.a);
  machineClock.cycles += 2;
}

// The carry is the inverted borrow. Overflow: operands of different signs
// and a result whose sign differs from A's.
void Sbc(int32_t& address) {
  const int32_t value = CpuRead(address);
  const int32_t difference = cpu.a - value - (1 - (cpu.p & kFlagC));
  SetFlag(kFlagC, difference >= 0);
  SetFlag(kFlagV, ((cpu.a ^ value) & (cpu.a ^ difference) & 0x80) != 0);
  cpu.a = static_cast<int16_t>(difference & 0xFF);
  SetNZ(cpu.a);
  machineClock.cycles += 2;
}

void Nothing(int32_t&) {}

using SecondStageStep = void (*)(int32_t& address);

constexpr std::array<SecondStageStep, 256> kSecondStage = [] {
  std::array<SecondStageStep, 256> table{};
  table.fill(Nothing);
  table[0x0D] = Ora;  // ORA
  table[0x0E] = Asl;  // ASL
  table[0x2C] = Bit;  // BIT
  table[0x2D] = And;  // AND
  table[0x2E] = Rol;  // ROL
  table[0x4C] = Jmp;  // JMP
  table[0x4D] = Eor;  // EOR
  table[0x4E] = Lsr;  // LSR
  table[0x6D] = Adc;  // ADC
  table[0x6E] = Ror;  // ROR
  table[0x8C] = Sty;  // STY
  table[0x8D] = Sta;  // STA
  table[0x8E] = Stx;  // STX
  table[0xAC] = Ldy;  // LDY
  table[0xAD] = Lda;  // LDA
  table[0xAE] = Ldx;  // LDX
  table[0xCC] = Cpy;  // CPY
  table[0xCD] = Cmp;  // CMP
  table[0xCE] = Dec;  // DEC
  table[0xEC] = Cpx;  // CPX
  table[0xED] = Sbc;  // SBC
  table[0xEE] = Inc;  // INC
  return table;
}();

}  // namespace

void ExecuteInstruction() {
  int32_t address = kFirstStage[cpu.opcodeGroup]();
  kSecondStage[cpu.operation](address);
}

}  // namespace quazmir
