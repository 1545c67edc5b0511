/*
 * Describes the machine's live variables as a list of named, typed and ranged fields, and uses
 * that list to copy the state into a byte record, to put it back and to examine a record
 * beforehand. The Add functions gather pointers to the live variables, BuildFields joins them in a
 * fixed order, and MachineFields picks the designed machine's list or the console's by
 * trueConsole. A record holds bare values end to end, without names or types, so writer and reader
 * must walk the same list. MachineRecordProblem tries a record on copies, while CopyMachineIn
 * overwrites the live state.
 */
#include "machine/machine_state.h"

#include <cstring>
#include <limits>
#include <type_traits>

#include "machine/board/board.h"
#include "machine/board/cartridge_header.h"
#include "machine/bus/address_space.h"
#include "machine/clock/clock_state.h"
#include "machine/clock/console_frame.h"
#include "machine/clock/interrupt_line.h"
#include "machine/cpu/console_cpu.h"
#include "machine/cpu/cpu_state.h"
#include "machine/picture/console_screen.h"
#include "machine/picture/line_clock.h"
#include "machine/picture/picture_hint.h"
#include "machine/picture/ppu_state.h"
#include "machine/picture/true_picture.h"
#include "machine/sound/sound_unit.h"
#include "machine/store/memory_store.h"
#include "platform/vga/display.h"

namespace quazmir {

// Each module puts back its own records, so a module that gains module-wide state needs its reset
// called from here, or one test's state leaks into the next.
void ResetMachine() {
  ResetMemoryStore();
  ResetCpuState();
  ResetConsoleCpuState();
  ResetClockState();
  ResetConsoleFrameState();
  ResetAddressSpace();
  ResetBoard();
  ResetSoundUnit();
  // Sets backPage and drawingPage to 0 and touches no VGA port; drawingPage holds no page's
  // segment until EnterConsoleScreen chooses one.
  ResetConsoleScreen();
  ResetTruePicture();
  ResetPictureHint();
  ResetInterruptLine();
  // Leaves the line clock at line -1 with kNoLineClock as its cycle; BeginLineClockFrame has to
  // point it at a real cycle before lines are clocked again.
  ResetLineClock();
}

namespace {

// Maps a variable's C++ type to its FieldType at compile time, so a field's type in the list
// follows its declaration. A field of a type not named here needs a new FieldType, a branch here
// and a row in kFieldTypes.
template <typename T>
constexpr FieldType TypeOf() {
  if constexpr (std::is_same_v<T, bool>) return FieldType::Bool;
  if constexpr (std::is_same_v<T, uint8_t>) return FieldType::UInt8;
  if constexpr (std::is_same_v<T, int16_t>) return FieldType::Int16;
  if constexpr (std::is_same_v<T, uint16_t>) return FieldType::UInt16;
  if constexpr (std::is_same_v<T, int32_t>) return FieldType::Int32;
  if constexpr (std::is_same_v<T, double>) return FieldType::Double;
}

// The ranges the machine's code relies on.
constexpr FieldRange kByte{0, 255};
constexpr FieldRange kNibble{0, 15};
constexpr FieldRange kAddress{0, 0xFFFF};
constexpr FieldRange kPictureAddress{0, 0x7FFF};  // the console's v and t: 15 bits
constexpr FieldRange kFineX{0, 7};
constexpr FieldRange kOperand{-128, 0xFFFF};  // an address, or a branch's signed offset
// A joypad's report: -1 while the strobe is high, then the bit positions up
// to the last before the report repeats.
constexpr FieldRange kReportPosition{-2, 23};
constexpr FieldRange kTonePeriod{0, 0x7FF};  // 11 bits
// A channel's countdown: far beyond any period, far below an overflow.
constexpr FieldRange kTimer{-65536, 65536};
constexpr FieldRange kLength{0, 254};  // the longest length in the table
// Names just the two ends, so the range holds as long as the mirroring constants are numbered
// between these two.
constexpr FieldRange kMirroring{kMirrorHorizontal, kMirrorSingleUpper};
// Where a 1 KB pattern slot can start in the picture memory file.
constexpr FieldRange kPatternOffset{
    0, kSwitchedCharacterBase + kLargestCharacterRom - kPatternSlotSize};
// The most cycles one step adds past the frame's end: the longest
// instruction, an interrupt and a sprite copy, with room to spare.
constexpr int32_t kLongestStepCycles = 1024;
// The count's bounds: the console's frame runs past the designed one's end.
constexpr FieldRange kDesignedCycles{0, kFrameEndCycles + kLongestStepCycles};
// The division drops a part cycle when the frame's dots are no multiple of kDotsPerCycle; the + 1
// makes up for it before the longest step is added.
constexpr FieldRange kConsoleCycles{0, kConsoleFrameDots / kDotsPerCycle + 1 + kLongestStepCycles};
constexpr int32_t kLongestSequence = 37282;  // the five-step sequence's last event
// The output stage, from the mixer on: the mixer's output (0 to about 1),
// a sample's sum of it over its 37 or 38 cycles, and each filter's state.
// Each range holds every value the ranges before it can lead to, so a
// loaded state stays within them as it runs on: the slow high-pass filter
// takes the sample's mean (at most 80 / 37), the fast one the slow one's
// output, the low-pass filter the fast one's.
constexpr FieldRange kMixOutput{0, 2};
// With at most 2 from the mixer in each of 38 cycles the sum reaches 76, so 80 holds it.
constexpr FieldRange kSampleSum{0, 80};
// The mean is at most 80 / 37, about 2.16, which leaves room below 4.
constexpr FieldRange kSlowFilterIn{0, 4};
constexpr FieldRange kSlowFilterOut{-512, 512};
constexpr FieldRange kFastFilterOut{-32768, 32768};
// Where a flag of $2002 is due this frame, or kNoPictureFlag.
constexpr FieldRange kPictureFlagCycle{0, kNoPictureFlag};
constexpr int32_t kSequencerEvents = 5;

// Collects fields in the order they are added. It keeps the address of each variable and not its
// value, so what is added must outlive the list; the machine's module-wide records do.
class FieldList {
 public:
  // Without a range given, the field takes its type's whole range, for example 0 to 255 for a
  // uint8_t.
  template <typename T>
  void Add(const std::string& name, T& value) {
    fields_.push_back({name, TypeOf<T>(), &value, 1, TypeRange(TypeOf<T>())});
  }
  template <typename T>
  void Add(const std::string& name, T& value, FieldRange range) {
    fields_.push_back({name, TypeOf<T>(), &value, 1, range});
  }
  // For an array both this template and the one for a single value match, and this one wins as the
  // more specialised. The type is therefore the element's and the count is N, with one range for
  // all the elements.
  template <typename T, size_t N>
  void Add(const std::string& name, T (&values)[N]) {
    fields_.push_back({name, TypeOf<T>(), values, static_cast<int32_t>(N), TypeRange(TypeOf<T>())});
  }
  template <typename T, size_t N>
  void Add(const std::string& name, T (&values)[N], FieldRange range) {
    fields_.push_back({name, TypeOf<T>(), values, static_cast<int32_t>(N), range});
  }
  // Gives a reference to the vector itself, so that BuildFields can move it out.
  std::vector<MachineField>& fields() { return fields_; }

 private:
  std::vector<MachineField> fields_;
};

// The names and their order are the same for both machines; the console flag changes just the
// bounds of the cycle count, as the two frames differ in length.
void AddProcessor(FieldList& list, bool console) {
  list.Add("cpu.a", cpu.a, kByte);
  list.Add("cpu.x", cpu.x, kByte);
  list.Add("cpu.y", cpu.y, kByte);
  list.Add("cpu.s", cpu.s, kByte);
  list.Add("cpu.p", cpu.p, kByte);
  list.Add("cpu.pc", cpu.pc, kAddress);
  // The clock's count is saved among the processor's fields, under the name
  // the save files give it.
  list.Add("cpu.cycles", machineClock.cycles, console ? kConsoleCycles : kDesignedCycles);
  list.Add("cpu.instructionBytes", cpu.instructionBytes);
  list.Add("cpu.opcode", cpu.opcode, kByte);
  list.Add("cpu.operand1", cpu.operand1, kOperand);
  list.Add("cpu.operand2", cpu.operand2, kOperand);
  list.Add("cpu.operation", cpu.operation, kByte);
  // An index, so its last value is one below the number of groups.
  list.Add("cpu.opcodeGroup", cpu.opcodeGroup, {0, kGroupCount - 1});
  list.Add("cpu.previousPc", cpu.previousPc, kAddress);
  list.Add("cpu.frameCount", cpu.frameCount, {0, std::numeric_limits<int32_t>::max()});
  list.Add("cpu.frameStartTime", cpu.frameStartTime);
}

void AddPictureProcessorAndJoypads(FieldList& list) {
  list.Add("ppu.control", ppu.control, kByte);
  list.Add("ppu.mask", ppu.mask, kByte);
  list.Add("ppu.status", ppu.status, kByte);
  list.Add("ppu.spriteAddress", ppu.spriteAddress, kByte);
  // This flag is kept as 0 or -1, as inVblank is below, while readPrimed uses 0 and 1. The ranges
  // follow the variables' own values, so the two kinds must not be swapped.
  list.Add("ppu.writeToggle", ppu.writeToggle, {-1, 0});
  list.Add("ppu.vramAddress", ppu.vramAddress, kAddress);
  list.Add("ppu.readPrimed", ppu.readPrimed, {0, 1});
  list.Add("ppu.scrollX", ppu.scrollX, kByte);
  list.Add("ppu.scrollY", ppu.scrollY, kByte);
  list.Add("ppu.inVblank", ppu.inVblank, {-1, 0});
  list.Add("ppu.v", ppu.v, kPictureAddress);
  list.Add("ppu.t", ppu.t, kPictureAddress);
  list.Add("ppu.fineX", ppu.fineX, kFineX);
  list.Add("controllers.buttons1", controllers.buttons1, kByte);
  list.Add("controllers.buttons2", controllers.buttons2, kByte);
  list.Add("controllers.readPosition1", controllers.readPosition1, kReportPosition);
  list.Add("controllers.readPosition2", controllers.readPosition2, kReportPosition);
}

// Shared by the pulse and noise channels. The prefix makes the names distinct: "sound.pulse[1]"
// gives "sound.pulse[1].envelope.decay".
void AddEnvelope(FieldList& list, const std::string& prefix, Envelope& envelope) {
  list.Add(prefix + ".envelope.restart", envelope.restart);
  list.Add(prefix + ".envelope.divider", envelope.divider, kNibble);
  list.Add(prefix + ".envelope.decay", envelope.decay, kNibble);
}

// Takes the channel by reference, because the list stores the addresses of its members; a copy
// would leave pointers to a variable that is gone after the call.
void AddPulse(FieldList& list, const std::string& prefix, PulseChannel& pulse) {
  list.Add(prefix + ".duty", pulse.duty, {0, 3});
  list.Add(prefix + ".halt", pulse.halt);
  list.Add(prefix + ".constant", pulse.constant);
  list.Add(prefix + ".volume", pulse.volume, kNibble);
  list.Add(prefix + ".sweepEnabled", pulse.sweepEnabled);
  list.Add(prefix + ".sweepNegate", pulse.sweepNegate);
  list.Add(prefix + ".sweepReload", pulse.sweepReload);
  list.Add(prefix + ".sweepPeriod", pulse.sweepPeriod, {0, 7});
  list.Add(prefix + ".sweepShift", pulse.sweepShift, {0, 7});
  list.Add(prefix + ".sweepDivider", pulse.sweepDivider, {0, 7});
  list.Add(prefix + ".period", pulse.period, kTonePeriod);
  list.Add(prefix + ".timer", pulse.timer, kTimer);
  // A duty pattern has eight steps, so the step is an index from 0 to 7.
  list.Add(prefix + ".dutyStep", pulse.dutyStep, {0, 7});
  list.Add(prefix + ".length", pulse.length, kLength);
  AddEnvelope(list, prefix, pulse.envelope);
}

void AddTriangleAndNoise(FieldList& list) {
  TriangleChannel& triangle = sound.triangle;
  list.Add("sound.triangle.control", triangle.control);
  list.Add("sound.triangle.linearReload", triangle.linearReload, {0, 127});
  list.Add("sound.triangle.linear", triangle.linear, {0, 127});
  list.Add("sound.triangle.linearReloadFlag", triangle.linearReloadFlag);
  list.Add("sound.triangle.period", triangle.period, kTonePeriod);
  list.Add("sound.triangle.timer", triangle.timer, kTimer);
  list.Add("sound.triangle.step", triangle.step, {0, 31});
  list.Add("sound.triangle.length", triangle.length, kLength);
  NoiseChannel& noise = sound.noise;
  list.Add("sound.noise.halt", noise.halt);
  list.Add("sound.noise.constant", noise.constant);
  list.Add("sound.noise.volume", noise.volume, kNibble);
  list.Add("sound.noise.shortMode", noise.shortMode);
  // The shortest and the longest period a noise channel can be set to on an NTSC console.
  list.Add("sound.noise.period", noise.period, {4, 4068});
  list.Add("sound.noise.timer", noise.timer, kTimer);
  // The noise shift register is 15 bits wide.
  list.Add("sound.noise.shift", noise.shift, {0, 0x7FFF});
  list.Add("sound.noise.length", noise.length, kLength);
  AddEnvelope(list, "sound.noise", noise.envelope);
}

void AddDeltaModulation(FieldList& list) {
  DmcChannel& dmc = sound.dmc;
  list.Add("sound.dmc.loop", dmc.loop);
  // The fastest and the slowest of the NTSC console's sample rates, in processor cycles for each
  // bit.
  list.Add("sound.dmc.rate", dmc.rate, {54, 428});
  list.Add("sound.dmc.timer", dmc.timer, kTimer);
  list.Add("sound.dmc.level", dmc.level, {0, 127});
  list.Add("sound.dmc.sampleAddress", dmc.sampleAddress, kAddress);
  // The length comes from a register byte as 16 times the byte plus 1: byte 0 gives 1 and byte 255
  // gives 4081. The count of bytes left below starts from this length and can also reach 0.
  list.Add("sound.dmc.sampleLength", dmc.sampleLength, {1, 4081});
  list.Add("sound.dmc.address", dmc.address, kAddress);
  list.Add("sound.dmc.bytesLeft", dmc.bytesLeft, {0, 4081});
  list.Add("sound.dmc.buffer", dmc.buffer, kByte);
  list.Add("sound.dmc.bufferFull", dmc.bufferFull);
  list.Add("sound.dmc.shiftRegister", dmc.shiftRegister, kByte);
  list.Add("sound.dmc.bitsLeft", dmc.bitsLeft, {0, 8});
  list.Add("sound.dmc.silence", dmc.silence);
}

void AddSoundUnit(FieldList& list, bool console) {
  AddPulse(list, "sound.pulse[0]", sound.pulse[0]);
  AddPulse(list, "sound.pulse[1]", sound.pulse[1]);
  AddTriangleAndNoise(list);
  AddDeltaModulation(list);
  // One bit for each of the five channels, so 31 has them all on.
  list.Add("sound.enabled", sound.enabled, {0, 31});
  list.Add("sound.fiveStep", sound.fiveStep);
  list.Add("sound.sequencerCycle", sound.sequencerCycle, {0, kLongestSequence});
  // The console's 4-step sequence raises its interrupt on three events.
  list.Add("sound.sequencerStep", sound.sequencerStep,
           console ? FieldRange{0, kSequencerEvents} : FieldRange{0, kSequencerEvents - 1});
  // 0 until the unit's first frame starts, after a reset too.
  list.Add("sound.frameCycles", sound.frameCycles, {0, 29830});
  // A remainder of a division by the frames in a second, so it stays below that divisor.
  list.Add("sound.frameRemainder", sound.frameRemainder, {0, kSoundFramesPerSecond - 1});
  list.Add("sound.position", sound.position, {0, 29830});
  list.Add("sound.listening", sound.listening);
  list.Add("sound.sampleIndex", sound.sampleIndex, {0, kSoundFrameSamples - 1});
  list.Add("sound.sampleSum", sound.sampleSum, kSampleSum);
  list.Add("sound.samples", sound.samples);
  list.Add("sound.mix", sound.mix, kMixOutput);
  list.Add("sound.levels", sound.levels, {0, 127});
  list.Add("sound.filters.highPassSlowIn", sound.filters.highPassSlowIn, kSlowFilterIn);
  list.Add("sound.filters.highPassSlowOut", sound.filters.highPassSlowOut, kSlowFilterOut);
  list.Add("sound.filters.highPassFastIn", sound.filters.highPassFastIn, kSlowFilterOut);
  list.Add("sound.filters.highPassFastOut", sound.filters.highPassFastOut, kFastFilterOut);
  list.Add("sound.filters.lowPassOut", sound.filters.lowPassOut, kFastFilterOut);
}

void AddBoardAndPages(FieldList& list, bool console) {
  list.Add("board.kind", board.kind);
  list.Add("board.mapper", board.mapper);
  list.Add("board.mirroring", board.mirroring, kMirroring);
  list.Add("board.programRomSize", board.programRomSize);
  list.Add("board.characterRomSize", board.characterRomSize);
  list.Add("board.workRamSize", board.workRamSize);
  list.Add("board.battery", board.battery);
  list.Add("board.characterReadOnly", board.characterReadOnly);
  list.Add("board.batteryFile", board.batteryFile);
  list.Add("board.batteryWritten", board.batteryWritten);
  list.Add("board.bankChanges", board.bankChanges);
  list.Add("board.lastWriteCycle", board.lastWriteCycle,
           {kNoWriteCycle, kFrameEndCycles + kLongestStepCycles + 1});
  list.Add("board.workRamReadOnly", board.workRamReadOnly);
  list.Add("board.revisionA", board.revisionA);
  list.Add("board.registers", board.registers);
  list.Add("board.banks", board.banks, kByte);
  // These take their type's whole range because their true bounds depend on the cartridge and the
  // sizes of the store files. MachineRecordProblem looks at the board as a whole for that.
  list.Add("board.programFile", board.programFile);
  list.Add("board.programOffset", board.programOffset);
  list.Add("board.patternOffset", board.patternOffset);
  list.Add("interruptLine.holders", interruptLine.holders,
           console ? FieldRange{0, kLineHolders} : FieldRange{0, kLineHeldByBoard});
  list.Add("interruptLine.due", interruptLine.due);
  // Starts at -1 with BeginLineClockFrame, and RunLineClocks steps it on to one past the last
  // clocked line, where nextCycle becomes kNoLineClock. Both ends are therefore normal values, not
  // errors.
  list.Add("lineClock.nextLine", lineClock.nextLine, {-1, kLastClockedLine + 1});
  list.Add("lineClock.nextCycle", lineClock.nextCycle, {0, kNoLineClock});
  // Any value is allowed, since the code asks just whether it is zero: 0 draws page 0, anything
  // else page 1.
  list.Add("backPage", backPage);
  // The page segments are A000h and A4F0h, the second being 79 * 256 / 16 = 4F0h paragraphs
  // further on.
  list.Add("drawingPage", drawingPage, {kPage0Segment, kPage1Segment});
}

// The true picture's frame so far: the registers at its start and the
// changes since, with the cycles its flags are due at.
void AddPictureFrame(FieldList& list) {
  PictureFrameState& frame = pictureFrame;
  list.Add("picture.startControl", frame.startControl, kByte);
  list.Add("picture.startMask", frame.startMask, kByte);
  list.Add("picture.startT", frame.startT, kPictureAddress);
  list.Add("picture.startFineX", frame.startFineX, kFineX);
  list.Add("picture.startV", frame.startV, kPictureAddress);
  list.Add("picture.startMirroring", frame.startMirroring, kMirroring);
  list.Add("picture.startPatternOffsets", frame.startPatternOffsets, kPatternOffset);
  // The change fields below are saved whole whatever this count is, so a record's size does not
  // depend on how many changes the frame has had.
  list.Add("picture.changeCount", frame.changeCount, {0, kMaxPictureChanges});
  list.Add("picture.changeLine", frame.changeLine);
  list.Add("picture.changeDot", frame.changeDot, {0, kLastPictureDot});
  list.Add("picture.changeControl", frame.changeControl, kByte);
  list.Add("picture.changeMask", frame.changeMask, kByte);
  list.Add("picture.changeT", frame.changeT, kPictureAddress);
  list.Add("picture.changeFineX", frame.changeFineX, kFineX);
  list.Add("picture.changeV", frame.changeV, kPictureAddress);
  list.Add("picture.changeKind", frame.changeKind, {0, 2});
  // The upper bound packs the last of the 32 palette entries with the largest byte: 31 * 256 + 255
  // = 8191.
  list.Add("picture.changePalette", frame.changePalette, {kNoPaletteWrite, 31 * 256 + 255});
  list.Add("picture.changeMirroring", frame.changeMirroring, kMirroring);
  list.Add("picture.changePatternOffsets", frame.changePatternOffsets, kPatternOffset);
  list.Add("picture.startPalette", frame.startPalette);
  list.Add("picture.spriteZeroCycle", frame.spriteZeroCycle, kPictureFlagCycle);
  list.Add("picture.overflowCycle", frame.overflowCycle, kPictureFlagCycle);
}

// The console's processor keeps a little state of its own.
void AddConsoleProcessor(FieldList& list) {
  list.Add("console.halted", consoleCpu.halted);
  list.Add("console.haltAddress", consoleCpu.haltAddress, kAddress);
  list.Add("console.lookCycles", consoleCpu.lookCycles, {-1, kConsoleCycles.high});
  list.Add("console.nmiPending", consoleCpu.nmiPending);
  list.Add("console.nmiAfterNext", consoleCpu.nmiAfterNext);
  list.Add("console.nmiTakenOver", consoleCpu.nmiTakenOver);
  // The processor's longest instruction has three bytes.
  list.Add("console.fetchedBytes", consoleCpu.fetchedBytes, {0, 3});
  // Its frame and its picture processor's own registers.
  list.Add("console.dotPhase", consoleFrame.dotPhase, {0, kDotsPerCycle - 1});
  list.Add("console.oddFrame", consoleFrame.oddFrame);
  list.Add("console.shortFrame", consoleFrame.shortFrame);
  list.Add("console.cycleParity", consoleFrame.cycleParity, {0, 1});
  list.Add("console.writesIgnored", consolePpu.writesIgnored);
  list.Add("console.flagSuppressed", consolePpu.flagSuppressed);
  list.Add("console.flagTaken", consolePpu.flagTaken);
  list.Add("console.nmiSuppressed", consolePpu.nmiSuppressed);
  list.Add("console.readBuffer", consolePpu.readBuffer, kByte);
  list.Add("console.latch", consolePpu.latch, kByte);
  // Its sound unit's interrupts, its restart and its samples.
  list.Add("console.frameInterrupt", consoleSound.frameInterrupt);
  list.Add("console.sampleInterrupt", consoleSound.sampleInterrupt);
  list.Add("console.inhibit", consoleSound.inhibit);
  list.Add("console.sampleInterruptOn", consoleSound.sampleInterruptOn);
  list.Add("console.restartAt", consoleSound.restartAt, {-1, kConsoleCycles.high + 4});
  list.Add("console.restartFiveStep", consoleSound.restartFiveStep);
  list.Add("console.sampleStart", consoleSound.sampleStart, {-64, kConsoleCycles.high});
  list.Add("console.sampleDue", consoleSound.sampleDue, {-64, kConsoleCycles.high + 64});
  list.Add("console.fetchesOwed", consoleSound.fetchesOwed, {0, 4});
  list.Add("console.nextEvent", consoleSound.nextEvent, {0, kNoSoundEvent});
}

// The order of these calls is the layout of a record. Adding, removing or moving a field shifts
// the values after it, so older records no longer line up; a move of fields keeps the total size,
// and CopyMachineIn cannot notice it.
std::vector<MachineField> BuildFields(bool console) {
  FieldList list;
  AddProcessor(list, console);
  if (console) AddConsoleProcessor(list);
  AddPictureProcessorAndJoypads(list);
  AddSoundUnit(list, console);
  AddBoardAndPages(list, console);
  AddPictureFrame(list);
  // The move hands over the vector's storage; without it the return would copy the list, since
  // fields() gives a reference.
  return std::move(list.fields());
}

// The page the display shows is the VGA's, read and set through its ports.
uint8_t ReadShownPage() {
  // The CRTC's registers share one data port, so the index must go out before the read. The index
  // port is left on this register afterwards.
  OutPort(kCrtcIndex, kCrtcStartAddressHigh);
  return InPort(kCrtcData);
}

// Sets just the high byte of the start address, in units of 256 bytes: 79 shows the page at 79 *
// 256 = 20,224. The low byte stays as it is.
void WriteShownPage(uint8_t page) {
  OutPort(kCrtcIndex, kCrtcStartAddressHigh);
  OutPort(kCrtcData, page);
}

}  // namespace

// Both lists are built once, at the first call, and live until the program ends, so a span stays
// valid. trueConsole is read at each call: the console's list has more fields, so a record taken
// from one machine does not fit the other.
std::span<const MachineField> MachineFields() {
  static const std::vector<MachineField> designed = BuildFields(false);
  static const std::vector<MachineField> console = BuildFields(true);
  if (trueConsole) return console;
  return designed;
}

// The size of the whole field, which is the step from one field to the next in a record.
int32_t FieldBytes(const MachineField& field) { return TypeBytes(field.type) * field.count; }

namespace {

// Copies the bytes instead of casting the pointer, since a value inside a record can lie at an
// address not aligned for its type.
template <typename T>
double LoadAs(const uint8_t* at) {
  T value{};
  std::memcpy(&value, at, sizeof value);
  return static_cast<double>(value);
}

// The value must lie in T's range, because converting a double outside it to an integer is
// undefined. A fraction is cut off: 2.9 is stored as 2 in an integer field.
template <typename T>
void StoreAs(double value, uint8_t* at) {
  const T typed = static_cast<T>(value);
  std::memcpy(at, &typed, sizeof typed);
}

// A row for each FieldType, in its order.
constexpr FieldTypeInfo kFieldTypes[] = {
    {sizeof(bool), {0, 1}, LoadAs<bool>, StoreAs<bool>},
    {1, {0, 255}, LoadAs<uint8_t>, StoreAs<uint8_t>},
    {2, {-32768, 32767}, LoadAs<int16_t>, StoreAs<int16_t>},
    {2, {0, 65535}, LoadAs<uint16_t>, StoreAs<uint16_t>},
    {4, {-2147483648.0, 2147483647.0}, LoadAs<int32_t>, StoreAs<int32_t>},
    {sizeof(double),
     {-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()},
     LoadAs<double>,
     StoreAs<double>},
};

}  // namespace

// Uses the enumerator's number as the row: Int16 is 2 and finds the third row. A new FieldType
// needs its row at the same place in the table, or the types after it get the wrong size and
// range.
const FieldTypeInfo& TypeInfo(FieldType type) { return kFieldTypes[static_cast<size_t>(type)]; }

int32_t TypeBytes(FieldType type) { return TypeInfo(type).bytes; }

FieldRange TypeRange(FieldType type) { return TypeInfo(type).range; }

namespace {

// The record's fields that lie in a live record, laid over a copy of it;
// false when the record is too short for the list.
template <typename T>
bool Overlay(const MachineRecord& record, const T& live, T& candidate) {
  // Starting from the live record keeps what the list does not name, padding included, at its
  // present value.
  candidate = live;
  const auto* start = reinterpret_cast<const uint8_t*>(&live);
  size_t offset = 0;
  for (const MachineField& field : MachineFields()) {
    const auto size = static_cast<size_t>(FieldBytes(field));
    const auto* at = static_cast<const uint8_t*>(field.at);
    // Stops before reading past the record's end. A record that is too long passes here;
    // CopyMachineIn's exact comparison of sizes turns that one away.
    if (offset + size > record.bytes.size()) return false;
    // Picks the fields whose address lies inside the live record. Their distance from its start is
    // the same in the candidate: a field 6 bytes into the live record goes 6 bytes into the copy.
    if (at >= start && at < start + sizeof(T)) {
      std::memcpy(reinterpret_cast<uint8_t*>(&candidate) + (at - start),
                  record.bytes.data() + offset, size);
    }
    // Moves on for the skipped fields too, since the record holds the values of the whole list.
    offset += size;
  }
  return true;
}

}  // namespace

// Builds the board and the sound unit as the record would leave them, in local copies, so a bad
// record is found while the live machine is untouched. The size comes first, then the board, then
// the sound unit, and the first problem found is the one returned. Single fields' ranges are not
// tested here.
std::string MachineRecordProblem(const MachineRecord& record,
                                 const std::function<int64_t(int16_t handle)>& fileBytes) {
  BoardState boardCandidate{};
  SoundState soundCandidate{};
  if (!Overlay(record, board, boardCandidate) || !Overlay(record, sound, soundCandidate)) {
    return "it does not fit the machine";
  }
  if (std::string problem = BoardProblem(boardCandidate, fileBytes); !problem.empty()) {
    return problem;
  }
  return SoundStateProblem(soundCandidate);
}

// Appends each field's bytes as they lie in memory, without padding between fields and in the
// host's byte order.
MachineRecord CopyMachineOut() {
  MachineRecord record{};
  for (const MachineField& field : MachineFields()) {
    const auto* from = static_cast<const uint8_t*>(field.at);
    record.bytes.insert(record.bytes.end(), from, from + FieldBytes(field));
  }
  // The shown page is in the VGA's register and not in a listed variable, so it is read from there
  // and kept beside the bytes.
  record.shownPage = ReadShownPage();
  return record;
}

// Copies bytes without testing their values, so ranges and MachineRecordProblem are to be gone
// through before the call.
bool CopyMachineIn(const MachineRecord& record) {
  size_t total = 0;
  // The sizes are added up before the first copy; finding a mismatch midway would leave the
  // machine half old and half new.
  for (const MachineField& field : MachineFields()) total += static_cast<size_t>(FieldBytes(field));
  if (record.bytes.size() != total) return false;
  size_t offset = 0;
  for (const MachineField& field : MachineFields()) {
    const auto size = static_cast<size_t>(FieldBytes(field));
    // Writes through the field's pointer straight into the live variable, so the state changes
    // from here on.
    std::memcpy(field.at, record.bytes.data() + offset, size);
    offset += size;
  }
  // Done last and through the port; backPage and drawingPage have come back with the fields, but
  // they do not change what the display shows.
  WriteShownPage(record.shownPage);
  return true;
}

}  // namespace quazmir
