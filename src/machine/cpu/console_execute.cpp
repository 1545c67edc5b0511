// The console's processor, one bus access a cycle. The cycle counts come
// out of the accesses themselves: each read or write adds one cycle, and
// the cycles the console spends inside (an index added, a stack pointer
// stepped) are the dummy reads it makes meanwhile.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "machine/board/board.h"
#include "machine/bus/address_space.h"
#include "machine/clock/clock_state.h"
#include "machine/clock/console_frame.h"
#include "machine/clock/interrupt_line.h"
#include "machine/cpu/console_cpu.h"
#include "machine/cpu/console_opcodes.h"
#include "machine/cpu/cpu_state.h"
#include "machine/picture/line_clock.h"
#include "machine/picture/ppu_state.h"
#include "machine/sound/sound_unit.h"

namespace quazmir {

namespace {

using console::kOpcodes;
using console::Mode;
using console::Op;

constexpr int32_t kAddressMask = 0xFFFF;
constexpr int32_t kStackPage = 0x0100;
constexpr int32_t kResetVector = 0xFFFC;
constexpr int32_t kBreakVector = 0xFFFE;  // BRK's and the interrupt request line's
constexpr int32_t kSpriteTransfer = 0x4014;
constexpr int32_t kControlRegister = 0x2000;
constexpr int32_t kNmiVector = 0xFFFA;
// A vertical-blank edge during the first four cycles of a BRK or of a
// request's sequence takes its vector over.
constexpr int32_t kTakeOverCycles = 4;
// The sprite transfer's 256 read and write pairs and the cycle that halts
// the processor; one more when the transfer must wait for the sound
// unit's read half of its two-cycle rhythm.
constexpr int32_t kSpriteTransferCycles = 513;

// A sample fetch halts the processor on a read cycle: a dummy cycle, one
// to align with the sound unit's two-cycle rhythm where needed, and the
// fetch's read; during the sprite transfer it costs 2.
constexpr int32_t kSampleHaltCycles = 3;
constexpr int32_t kSampleHaltInTransfer = 2;

void HaltForSampleFetches() {
  for (int16_t fetches = TakeSampleFetches(); fetches > 0; --fetches)
    machineClock.cycles += kSampleHaltCycles + (ConsoleCycleOdd(machineClock.cycles) ? 1 : 0);
}

uint8_t Read(int32_t address) {
  if (machineClock.cycles + 1 >= consoleSound.nextEvent) RunSoundTo(machineClock.cycles + 1);
  if (consoleSound.fetchesOwed > 0) HaltForSampleFetches();
  machineClock.cycles += 1;
  int32_t folded = address;
  return static_cast<uint8_t>(BusRead(folded));
}

// The sound unit's rhythm counts cycles since power-on.
bool OnOddCycle() { return ConsoleCycleOdd(machineClock.cycles); }

bool InterruptOn() { return (ppu.control & kInterruptEnable) != 0; }

// The interrupt request line as it stood before the instruction's last
// write, for a look that comes on the cycle before that write (a board
// register written on an instruction's last cycle is written after its
// look). It lives within one instruction, so no saved machine holds it.
struct LineBeforeWrite {
  int32_t cycles;  // the count at the end of the write's cycle; -1: none yet
  bool held;
};
LineBeforeWrite lineBeforeWrite = {-1, false};

// A board's line counter is clocked up to the cycle before a write, so a
// write that releases the line or stops the counter comes after the clocks
// before it, and a look just before the write sees the line as they left it.
void SeeLineBeforeWrite() {
  RunLineClocks(machineClock.cycles);
  lineBeforeWrite = {machineClock.cycles + 1, InterruptLineHeld()};
}

// Turning the interrupt on while the vertical-blank flag is set interrupts
// too; the write lands after the writing instruction's look.
void Write(int32_t address, int32_t value) {
  if (BoardCountsLines()) SeeLineBeforeWrite();
  machineClock.cycles += 1;
  int32_t folded = address;
  const bool wasOn = InterruptOn();
  BusWrite(folded, static_cast<int16_t>(value & 0xFF));
  if (folded == kSpriteTransfer) {
    machineClock.cycles += kSpriteTransferCycles + (OnOddCycle() ? 1 : 0);
    // The sample fetches that come during the transfer overlap it.
    RunSoundTo(machineClock.cycles);
    machineClock.cycles += kSampleHaltInTransfer * TakeSampleFetches();
  } else if (folded == kControlRegister && !wasOn && InterruptOn() &&
             (ppu.status & kVblankFlag) != 0) {
    consoleCpu.nmiAfterNext = true;
  }
}

void SetFlag(int16_t flag, bool on) {
  cpu.p = static_cast<int16_t>(on ? (cpu.p | flag) : (cpu.p & ~flag));
}

void SetNZ(int32_t value) {
  SetFlag(kFlagZ, (value & 0xFF) == 0);
  SetFlag(kFlagN, (value & 0x80) != 0);
}

void Push(int32_t value) {
  Write(kStackPage + cpu.s, value);
  cpu.s = static_cast<int16_t>((cpu.s - 1) & 0xFF);
}

// The stack read the console makes before it steps S up to pull.
void PeekStack() { Read(kStackPage + cpu.s); }

uint8_t Pull() {
  cpu.s = static_cast<int16_t>((cpu.s + 1) & 0xFF);
  return Read(kStackPage + cpu.s);
}

int32_t Word() { return cpu.operand2 * 256 + cpu.operand1; }

int32_t NextPc(int32_t length) { return (cpu.pc + length) & kAddressMask; }

// ---- Addressing ---------------------------------------------------------------

// An indexed address before and after the carry into its high byte.
struct Indexed {
  int32_t unfixed;
  int32_t address;
};

Indexed AddIndex(int32_t base, int32_t index) {
  const int32_t address = (base + index) & kAddressMask;
  return {(base & 0xFF00) | (address & 0xFF), address};
}

// The effective address; the zero-page and pointer modes' dummy reads
// are made here, an indexed mode's read of its unfixed address only
// where `always` (a write or read-modify-write) or the index carries.
int32_t EffectiveAddress(Mode mode, bool always, int32_t* base = nullptr) {
  switch (mode) {
    case Mode::ZeroPage:
      return cpu.operand1;
    case Mode::ZeroPageX:
    case Mode::ZeroPageY:
      Read(cpu.operand1);
      return (cpu.operand1 + (mode == Mode::ZeroPageX ? cpu.x : cpu.y)) & 0xFF;
    case Mode::Absolute:
      return Word();
    case Mode::IndexedIndirect: {
      Read(cpu.operand1);
      const int32_t pointer = (cpu.operand1 + cpu.x) & 0xFF;
      const int32_t low = Read(pointer);
      return Read((pointer + 1) & 0xFF) * 256 + low;
    }
    default: {  // absolute,X, absolute,Y, (zero page),Y
      int32_t from = Word();
      if (mode == Mode::IndirectIndexed) {
        const int32_t low = Read(cpu.operand1);
        from = Read((cpu.operand1 + 1) & 0xFF) * 256 + low;
      }
      if (base != nullptr) *base = from;
      const Indexed indexed = AddIndex(from, mode == Mode::AbsoluteX ? cpu.x : cpu.y);
      if (always || indexed.unfixed != indexed.address) Read(indexed.unfixed);
      return indexed.address;
    }
  }
}

// The one-byte NOPs have no operand beyond the throw-away byte.
int32_t ReadOperand(Mode mode) {
  if (mode == Mode::Implied) return 0;
  if (mode == Mode::Immediate) return cpu.operand1;
  return Read(EffectiveAddress(mode, false));
}

// ---- Operations -------------------------------------------------------------------

void Compare(int32_t reg, int32_t value) {
  const int32_t difference = reg - value;
  SetFlag(kFlagC, difference >= 0);
  SetNZ(difference);
}

// Overflow: both operands of one sign and a result of the other.
void AddWithCarry(int32_t value) {
  const int32_t sum = cpu.a + value + (cpu.p & kFlagC);
  SetFlag(kFlagC, sum > 0xFF);
  SetFlag(kFlagV, (~(cpu.a ^ value) & (cpu.a ^ sum) & 0x80) != 0);
  cpu.a = static_cast<int16_t>(sum & 0xFF);
  SetNZ(cpu.a);
}

void SubtractWithBorrow(int32_t value) { AddWithCarry(value ^ 0xFF); }

void Load(int16_t& target, int32_t value) {
  target = static_cast<int16_t>(value & 0xFF);
  SetNZ(target);
}

void RunRead(Op op, int32_t value) {
  switch (op) {
    case Op::Ora:
      Load(cpu.a, cpu.a | value);
      break;
    case Op::And:
      Load(cpu.a, cpu.a & value);
      break;
    case Op::Eor:
      Load(cpu.a, cpu.a ^ value);
      break;
    case Op::Adc:
      AddWithCarry(value);
      break;
    case Op::Sbc:
      SubtractWithBorrow(value);
      break;
    case Op::Cmp:
      Compare(cpu.a, value);
      break;
    case Op::Cpx:
      Compare(cpu.x, value);
      break;
    case Op::Cpy:
      Compare(cpu.y, value);
      break;
    case Op::Bit:
      SetFlag(kFlagZ, (cpu.a & value) == 0);
      SetFlag(kFlagN, (value & 0x80) != 0);
      SetFlag(kFlagV, (value & 0x40) != 0);
      break;
    case Op::Lda:
      Load(cpu.a, value);
      break;
    case Op::Ldx:
      Load(cpu.x, value);
      break;
    case Op::Ldy:
      Load(cpu.y, value);
      break;
    case Op::Lax:
    case Op::Lxa:  // A = X = immediate, the usual choice of an unstable opcode
      Load(cpu.a, value);
      cpu.x = cpu.a;
      break;
    case Op::Anc:
      Load(cpu.a, cpu.a & value);
      SetFlag(kFlagC, (cpu.a & 0x80) != 0);
      break;
    case Op::Alr:
      SetFlag(kFlagC, (cpu.a & value & 1) != 0);
      Load(cpu.a, (cpu.a & value) >> 1);
      break;
    case Op::Arr:
      Load(cpu.a, ((cpu.a & value) >> 1) | ((cpu.p & kFlagC) << 7));
      SetFlag(kFlagC, (cpu.a & 0x40) != 0);
      SetFlag(kFlagV, (((cpu.a >> 6) ^ (cpu.a >> 5)) & 1) != 0);
      break;
    case Op::Axs: {
      const int32_t difference = (cpu.a & cpu.x) - value;
      SetFlag(kFlagC, difference >= 0);
      Load(cpu.x, difference);
      break;
    }
    case Op::Xaa:
      Load(cpu.a, cpu.a & cpu.x & value);
      break;
    case Op::Las:
      Load(cpu.a, value & cpu.s);
      cpu.x = cpu.a;
      cpu.s = cpu.a;
      break;
    default:  // Nop: the read alone
      break;
  }
}

// The unstable stores: the value ANDed with the base address's high byte
// plus one, and where the index carried, that value as the high byte too.
void StoreWithHigh(int32_t value, Mode mode) {
  int32_t base = 0;
  int32_t address = EffectiveAddress(mode, true, &base);
  const int32_t stored = value & ((base >> 8) + 1);
  if ((base & 0xFF00) != (address & 0xFF00)) address = (stored << 8) | (address & 0xFF);
  Write(address, stored);
}

void RunWrite(Op op, Mode mode) {
  switch (op) {
    case Op::Sta:
      Write(EffectiveAddress(mode, true), cpu.a);
      break;
    case Op::Stx:
      Write(EffectiveAddress(mode, true), cpu.x);
      break;
    case Op::Sty:
      Write(EffectiveAddress(mode, true), cpu.y);
      break;
    case Op::Sax:
      Write(EffectiveAddress(mode, true), cpu.a & cpu.x);
      break;
    case Op::Sha:
      StoreWithHigh(cpu.a & cpu.x, mode);
      break;
    case Op::Shy:
      StoreWithHigh(cpu.y, mode);
      break;
    case Op::Shx:
      StoreWithHigh(cpu.x, mode);
      break;
    default:  // Tas
      cpu.s = static_cast<int16_t>(cpu.a & cpu.x);
      StoreWithHigh(cpu.s, mode);
      break;
  }
}

int32_t ShiftLeft(int32_t value, int32_t carryIn) {
  SetFlag(kFlagC, (value & 0x80) != 0);
  return ((value << 1) | carryIn) & 0xFF;
}

int32_t ShiftRight(int32_t value, int32_t carryIn) {
  SetFlag(kFlagC, (value & 1) != 0);
  return (value >> 1) | (carryIn << 7);
}

// The new value of a read-modify-write, and for the combined unofficial
// ones the second operation on A.
int32_t Modify(Op op, int32_t value) {
  const int32_t carry = cpu.p & kFlagC;
  int32_t result = 0;
  switch (op) {
    case Op::Asl:
    case Op::Slo:
      result = ShiftLeft(value, 0);
      break;
    case Op::Rol:
    case Op::Rla:
      result = ShiftLeft(value, carry);
      break;
    case Op::Lsr:
    case Op::Sre:
      result = ShiftRight(value, 0);
      break;
    case Op::Ror:
    case Op::Rra:
      result = ShiftRight(value, carry);
      break;
    case Op::Inc:
    case Op::Isc:
      result = (value + 1) & 0xFF;
      break;
    default:
      result = (value - 1) & 0xFF;
      break;  // Dec, Dcp
  }
  switch (op) {
    case Op::Slo:
      Load(cpu.a, cpu.a | result);
      break;
    case Op::Rla:
      Load(cpu.a, cpu.a & result);
      break;
    case Op::Sre:
      Load(cpu.a, cpu.a ^ result);
      break;
    case Op::Rra:
      AddWithCarry(result);
      break;
    case Op::Dcp:
      Compare(cpu.a, result);
      break;
    case Op::Isc:
      SubtractWithBorrow(result);
      break;
    default:
      SetNZ(result);
      break;
  }
  return result;
}

// A read-modify-write writes the unchanged value back before the result.
void RunModify(Op op, Mode mode) {
  if (mode == Mode::Implied) {
    cpu.a = static_cast<int16_t>(Modify(op, cpu.a));
    return;
  }
  const int32_t address = EffectiveAddress(mode, true);
  const int32_t value = Read(address);
  Write(address, value);
  Write(address, Modify(op, value));
}

// ---- Control flow and the stack ------------------------------------------------

void PushStatus(int16_t extraBits) { Push((cpu.p & ~kFlagB) | kStatusBit5 | extraBits); }

int32_t ReadVectorWord(int32_t vector) {
  const int32_t low = Read(vector);
  return Read(vector + 1) * 256 + low;
}

// Bits 7-6 of a branch opcode pick the flag, bit 5 the value it must have.
constexpr int16_t kBranchFlags[4] = {kFlagN, kFlagV, kFlagC, kFlagZ};

void RunBranch() {
  const int32_t next = NextPc(2);
  const bool wanted = (cpu.opcode & 0x20) != 0;
  cpu.pc = next;
  if (((cpu.p & kBranchFlags[cpu.opcode >> 6]) != 0) != wanted) return;
  const Indexed target = AddIndex(next, cpu.operand1);
  Read(next);
  // A taken branch that stays on its page does not look at the interrupt
  // inputs again on its extra cycle.
  if (target.unfixed == target.address) {
    consoleCpu.lookCycles = machineClock.cycles - 2;
  } else {
    Read(target.unfixed);
    consoleCpu.lookCycles = machineClock.cycles - 1;
  }
  cpu.pc = target.address;
}

void RunJsr() {
  PeekStack();
  const int32_t returnAddress = NextPc(2);
  Push(returnAddress >> 8);
  Push(returnAddress & 0xFF);
  cpu.operand2 = Read(returnAddress);
  cpu.instructionBytes[2] = static_cast<uint8_t>(cpu.operand2);
  cpu.pc = Word();
}

// Whether vertical blank's edge (the first count past its start) came
// during the cycles of this instruction up to `cycles` of it.
bool VblankEdgeWithin(int32_t startCycles, int32_t cycles) {
  const int32_t start = ConsoleVblankStartCycles();
  return ppu.inVblank == 0 && InterruptOn() && startCycles <= start && startCycles + cycles > start;
}

// The vector of a BRK or a request's sequence begun at a count: the
// vertical-blank interrupt's when its edge came after the last look (it
// waits as pending) or comes during the sequence's first four cycles; that
// edge's interrupt is then already taken.
int32_t TakenOverVector(int32_t startCycles, int32_t ownVector) {
  if (consoleCpu.nmiPending) {
    consoleCpu.nmiPending = false;
    return kNmiVector;
  }
  if (VblankEdgeWithin(startCycles, kTakeOverCycles)) {
    consoleCpu.nmiTakenOver = true;
    return kNmiVector;
  }
  return ownVector;
}

// B stays set in the pushed status even when the interrupt takes over.
void RunBrk() {
  const int32_t startCycles = machineClock.cycles - 2;
  const int32_t returnAddress = NextPc(2);
  Push(returnAddress >> 8);
  Push(returnAddress & 0xFF);
  PushStatus(kFlagB);
  SetFlag(kFlagI, true);
  cpu.pc = ReadVectorWord(TakenOverVector(startCycles, kBreakVector));
}

void RunJmp(Mode mode) {
  if (mode == Mode::Absolute) {
    cpu.pc = Word();
    return;
  }
  // The pointer's high byte comes from the same page as its low byte.
  const int32_t pointer = Word();
  const int32_t low = Read(pointer);
  cpu.pc = Read((pointer & 0xFF00) | ((pointer + 1) & 0xFF)) * 256 + low;
}

bool RunStack(Op op) {
  switch (op) {
    case Op::Php:
      PushStatus(kFlagB);
      break;
    case Op::Pha:
      Push(cpu.a);
      break;
    case Op::Plp:
      PeekStack();
      cpu.p = StatusFromPulled(Pull());
      break;
    case Op::Pla:
      PeekStack();
      Load(cpu.a, Pull());
      break;
    case Op::Rti: {
      PeekStack();
      cpu.p = StatusFromPulled(Pull());
      const int32_t low = Pull();
      cpu.pc = Pull() * 256 + low;
      return true;
    }
    case Op::Rts: {
      PeekStack();
      const int32_t low = Pull();
      const int32_t returnAddress = Pull() * 256 + low;
      Read(returnAddress);
      cpu.pc = (returnAddress + 1) & kAddressMask;
      return true;
    }
    default:
      return false;
  }
  cpu.pc = NextPc(1);
  return true;
}

// The one-byte instructions on the registers and flags.
void RunImplied(Op op) {
  switch (op) {
    case Op::Clc:
      SetFlag(kFlagC, false);
      break;
    case Op::Sec:
      SetFlag(kFlagC, true);
      break;
    case Op::Cli:
      SetFlag(kFlagI, false);
      break;
    case Op::Sei:
      SetFlag(kFlagI, true);
      break;
    case Op::Clv:
      SetFlag(kFlagV, false);
      break;
    case Op::Cld:
      SetFlag(kFlagD, false);
      break;
    case Op::Sed:
      SetFlag(kFlagD, true);
      break;
    case Op::Dey:
      Load(cpu.y, cpu.y - 1);
      break;
    case Op::Dex:
      Load(cpu.x, cpu.x - 1);
      break;
    case Op::Iny:
      Load(cpu.y, cpu.y + 1);
      break;
    case Op::Inx:
      Load(cpu.x, cpu.x + 1);
      break;
    case Op::Tax:
      Load(cpu.x, cpu.a);
      break;
    case Op::Tay:
      Load(cpu.y, cpu.a);
      break;
    case Op::Txa:
      Load(cpu.a, cpu.x);
      break;
    case Op::Tya:
      Load(cpu.a, cpu.y);
      break;
    case Op::Tsx:
      Load(cpu.x, cpu.s);
      break;
    case Op::Txs:
      cpu.s = cpu.x;
      break;
    default:
      break;  // Nop
  }
}

bool IsWrite(Op op) { return op >= Op::Sta && op <= Op::Shx; }
bool IsModify(Op op) { return op >= Op::Asl && op <= Op::Isc; }
bool IsRead(Op op) { return op <= Op::Las; }

// The bytes each opcode reads from PC before it runs (JSR reads its third
// later).
constexpr std::array<int16_t, 256> kFetchLengths = [] {
  std::array<int16_t, 256> lengths{};
  for (std::size_t opcode = 0; opcode < 256; ++opcode) {
    const console::OpcodeEntry entry = kOpcodes[opcode];
    lengths[opcode] = entry.op == Op::Jsr ? 2 : console::InstructionLength(entry.mode);
  }
  return lengths;
}();

}  // namespace

// The decode fields the designed execution leaves for the debugger's
// instruction line: the absolute-addressing opcode of a memory
// instruction's family, and the addressing row or a marker.
struct DebuggerFields {
  int16_t operation;
  int16_t group;
};

constexpr int16_t FamilyOpcode(Op op, int16_t opcode) {
  switch (op) {
    case Op::Ora:
      return 0x0D;
    case Op::And:
      return 0x2D;
    case Op::Eor:
      return 0x4D;
    case Op::Adc:
      return 0x6D;
    case Op::Sbc:
      return 0xED;
    case Op::Cmp:
      return 0xCD;
    case Op::Cpx:
      return 0xEC;
    case Op::Cpy:
      return 0xCC;
    case Op::Bit:
      return 0x2C;
    case Op::Lda:
      return 0xAD;
    case Op::Ldx:
      return 0xAE;
    case Op::Ldy:
      return 0xAC;
    case Op::Sta:
      return 0x8D;
    case Op::Stx:
      return 0x8E;
    case Op::Sty:
      return 0x8C;
    case Op::Asl:
      return 0x0E;
    case Op::Lsr:
      return 0x4E;
    case Op::Rol:
      return 0x2E;
    case Op::Ror:
      return 0x6E;
    case Op::Inc:
      return 0xEE;
    case Op::Dec:
      return 0xCE;
    default:
      return opcode;
  }
}

constexpr int16_t DebuggerGroup(Op op, Mode mode, int16_t opcode) {
  if (op == Op::Brk || op == Op::Rti || op == Op::Rts) return kGroupBreakReturn;
  if (op == Op::Jsr) return kGroupJsr;
  if (op == Op::Jmp && mode == Mode::Indirect) return kGroupJmpIndirect;
  if (opcode == 0x8A || opcode == 0xAA || opcode == 0xCA || opcode == 0xEA) return kGroupRegister;
  return static_cast<int16_t>(opcode & 0x1F);
}

constexpr std::array<DebuggerFields, 256> kDebuggerFields = [] {
  std::array<DebuggerFields, 256> fields{};
  for (std::size_t index = 0; index < 256; ++index) {
    const auto opcode = static_cast<int16_t>(index);
    const console::OpcodeEntry entry = kOpcodes[index];
    fields[index] = {FamilyOpcode(entry.op, opcode), DebuggerGroup(entry.op, entry.mode, opcode)};
  }
  return fields;
}();

// The bytes at PC and after, one read at a time through the bus, or in
// program ROM, where a read changes nothing, all three in one read of the
// store file (short of $FFFF, where the fetch wraps to $0000).
void FetchBytes(int16_t& opcode, int32_t& second, int32_t& third) {
  if (cpu.pc >= kProgramRomBase && cpu.pc <= kAddressMask - 2) {
    uint8_t bytes[3] = {0, 0, 0};
    ReadCartridgeRun(cpu.pc, std::span<uint8_t>(bytes, 3));
    opcode = bytes[0];
    second = bytes[1];
    third = bytes[2];
    return;
  }
  machineClock.cycles -= 1;
  opcode = Read(cpu.pc);
  const int16_t length = kFetchLengths[static_cast<std::size_t>(opcode)];
  second = Read(NextPc(1));
  third = length == 3 ? Read(NextPc(2)) : 0;
  machineClock.cycles -= length == 3 ? 2 : 1;
}

// JSR reads its high byte only after its pushes; an implied instruction
// reads the byte after it and throws it away, as BRK its padding byte.
void ConsoleFetch() {
  // A sample fetch due by the opcode's read halts the processor first.
  if (machineClock.cycles + 1 >= consoleSound.nextEvent) RunSoundTo(machineClock.cycles + 1);
  if (consoleSound.fetchesOwed > 0) HaltForSampleFetches();
  int16_t opcode = 0;
  int32_t second = 0;
  int32_t third = 0;
  FetchBytes(opcode, second, third);
  const int16_t length = kFetchLengths[static_cast<std::size_t>(opcode)];
  machineClock.cycles += length == 3 ? 3 : 2;
  cpu.opcode = opcode;
  cpu.operand1 = second;
  cpu.operand2 = length == 3 ? third : 0;
  cpu.instructionBytes[0] = static_cast<uint8_t>(opcode);
  cpu.instructionBytes[1] = static_cast<uint8_t>(second);
  cpu.instructionBytes[2] = static_cast<uint8_t>(cpu.operand2);
  const DebuggerFields fields = kDebuggerFields[static_cast<std::size_t>(opcode)];
  cpu.operation = fields.operation;
  cpu.opcodeGroup = fields.group;
  // A branch's operand as the designed decode leaves it: signed.
  if (kOpcodes[static_cast<std::size_t>(opcode)].op == Op::Branch && second >= 128)
    cpu.operand1 = second - 256;
  consoleCpu.fetchedBytes = length;
}

void ConsoleExecute() {
  const console::OpcodeEntry entry = kOpcodes[static_cast<std::size_t>(cpu.opcode)];
  const Op op = entry.op;
  const Mode mode = entry.mode;
  consoleCpu.lookCycles = -1;
  lineBeforeWrite.cycles = -1;
  if (IsRead(op)) {
    RunRead(op, ReadOperand(mode));
    cpu.pc = NextPc(consoleCpu.fetchedBytes);
  } else if (IsWrite(op)) {
    RunWrite(op, mode);
    cpu.pc = NextPc(consoleCpu.fetchedBytes);
  } else if (IsModify(op)) {
    RunModify(op, mode);
    cpu.pc = NextPc(consoleCpu.fetchedBytes);
  } else if (op == Op::Branch) {
    RunBranch();
  } else if (op == Op::Jsr) {
    RunJsr();
  } else if (op == Op::Brk) {
    RunBrk();
  } else if (op == Op::Jmp) {
    RunJmp(mode);
  } else if (op == Op::Jam) {
    // The processor stops on the opcode's address until a reset.
    consoleCpu.halted = true;
    consoleCpu.haltAddress = cpu.pc;
  } else if (!RunStack(op)) {
    RunImplied(op);
    cpu.pc = NextPc(1);
  }
  if (consoleCpu.lookCycles < 0) consoleCpu.lookCycles = machineClock.cycles - 1;
}

bool ConsoleLineAtLook() {
  // The sound unit's interrupts rise at their own count.
  if (consoleCpu.lookCycles >= consoleSound.nextEvent) RunSoundTo(consoleCpu.lookCycles);
  if (!BoardCountsLines()) return InterruptLineHeld();
  RunLineClocks(consoleCpu.lookCycles);
  return lineBeforeWrite.cycles == consoleCpu.lookCycles + 1 ? lineBeforeWrite.held
                                                             : InterruptLineHeld();
}

void ConsoleInterruptRequest() {
  const int32_t vector = TakenOverVector(machineClock.cycles, kBreakVector);
  ConsoleInterrupt(vector);
}

void ConsoleInterrupt(int32_t vector) {
  Read(cpu.pc);
  Read(cpu.pc);
  Push(cpu.pc >> 8);
  Push(cpu.pc & 0xFF);
  PushStatus(0);
  SetFlag(kFlagI, true);
  cpu.pc = ReadVectorWord(vector);
}

// The reset sequence makes its three pushes as reads, so S moves and
// memory does not.
void ConsoleReset() {
  cpu.s = static_cast<int16_t>((cpu.s - 3) & 0xFF);
  cpu.p = static_cast<int16_t>(cpu.p | kFlagI | kStatusBit5);
  consoleCpu.halted = false;
  consoleCpu.nmiPending = false;
  consoleCpu.nmiAfterNext = false;
  consoleCpu.nmiTakenOver = false;
  cpu.pc = ReadVectorWord(kResetVector);
}

}  // namespace quazmir
