#include "machine/machine_state.h"

#include <cstring>
#include <type_traits>

#include "machine/board/board.h"
#include "machine/cpu/address_space.h"
#include "machine/cpu/cpu_state.h"
#include "machine/picture/console_screen.h"
#include "machine/picture/true_picture.h"
#include "machine/sound/sound_unit.h"
#include "machine/store/memory_store.h"
#include "platform/vga/display.h"

namespace quazmir {

void ResetMachine() {
  ResetMemoryStore();
  ResetCpuState();
  ResetAddressSpace();
  ResetBoard();
  ResetSoundUnit();
  ResetConsoleScreen();
  ResetTruePicture();
}

namespace {

template <typename T>
constexpr FieldType TypeOf() {
  if constexpr (std::is_same_v<T, bool>) return FieldType::Bool;
  if constexpr (std::is_same_v<T, uint8_t>) return FieldType::UInt8;
  if constexpr (std::is_same_v<T, int16_t>) return FieldType::Int16;
  if constexpr (std::is_same_v<T, uint16_t>) return FieldType::UInt16;
  if constexpr (std::is_same_v<T, int32_t>) return FieldType::Int32;
  if constexpr (std::is_same_v<T, double>) return FieldType::Double;
}

class FieldList {
 public:
  template <typename T>
  void Add(const std::string& name, T& value) {
    fields_.push_back({name, TypeOf<T>(), &value, 1});
  }
  template <typename T, size_t N>
  void Add(const std::string& name, T (&values)[N]) {
    fields_.push_back({name, TypeOf<T>(), values, static_cast<int32_t>(N)});
  }
  std::vector<MachineField>& fields() { return fields_; }

 private:
  std::vector<MachineField> fields_;
};

void AddProcessor(FieldList& list) {
  list.Add("cpu.a", cpu.a);
  list.Add("cpu.x", cpu.x);
  list.Add("cpu.y", cpu.y);
  list.Add("cpu.s", cpu.s);
  list.Add("cpu.p", cpu.p);
  list.Add("cpu.pc", cpu.pc);
  list.Add("cpu.cycles", cpu.cycles);
  list.Add("cpu.instructionBytes", cpu.instructionBytes);
  list.Add("cpu.opcode", cpu.opcode);
  list.Add("cpu.operand1", cpu.operand1);
  list.Add("cpu.operand2", cpu.operand2);
  list.Add("cpu.operation", cpu.operation);
  list.Add("cpu.opcodeGroup", cpu.opcodeGroup);
  list.Add("cpu.previousPc", cpu.previousPc);
  list.Add("cpu.frameCount", cpu.frameCount);
  list.Add("cpu.frameStartTime", cpu.frameStartTime);
}

void AddPictureProcessorAndJoypads(FieldList& list) {
  list.Add("ppu.control", ppu.control);
  list.Add("ppu.mask", ppu.mask);
  list.Add("ppu.status", ppu.status);
  list.Add("ppu.spriteAddress", ppu.spriteAddress);
  list.Add("ppu.writeToggle", ppu.writeToggle);
  list.Add("ppu.vramAddress", ppu.vramAddress);
  list.Add("ppu.readPrimed", ppu.readPrimed);
  list.Add("ppu.scrollX", ppu.scrollX);
  list.Add("ppu.scrollY", ppu.scrollY);
  list.Add("ppu.inVblank", ppu.inVblank);
  list.Add("ppu.v", ppu.v);
  list.Add("ppu.t", ppu.t);
  list.Add("ppu.fineX", ppu.fineX);
  list.Add("controllers.buttons1", controllers.buttons1);
  list.Add("controllers.buttons2", controllers.buttons2);
  list.Add("controllers.readPosition1", controllers.readPosition1);
  list.Add("controllers.readPosition2", controllers.readPosition2);
}

void AddEnvelope(FieldList& list, const std::string& prefix, Envelope& envelope) {
  list.Add(prefix + ".envelope.restart", envelope.restart);
  list.Add(prefix + ".envelope.divider", envelope.divider);
  list.Add(prefix + ".envelope.decay", envelope.decay);
}

void AddPulse(FieldList& list, const std::string& prefix, PulseChannel& pulse) {
  list.Add(prefix + ".duty", pulse.duty);
  list.Add(prefix + ".halt", pulse.halt);
  list.Add(prefix + ".constant", pulse.constant);
  list.Add(prefix + ".volume", pulse.volume);
  list.Add(prefix + ".sweepEnabled", pulse.sweepEnabled);
  list.Add(prefix + ".sweepNegate", pulse.sweepNegate);
  list.Add(prefix + ".sweepReload", pulse.sweepReload);
  list.Add(prefix + ".sweepPeriod", pulse.sweepPeriod);
  list.Add(prefix + ".sweepShift", pulse.sweepShift);
  list.Add(prefix + ".sweepDivider", pulse.sweepDivider);
  list.Add(prefix + ".period", pulse.period);
  list.Add(prefix + ".timer", pulse.timer);
  list.Add(prefix + ".dutyStep", pulse.dutyStep);
  list.Add(prefix + ".length", pulse.length);
  AddEnvelope(list, prefix, pulse.envelope);
}

void AddTriangleAndNoise(FieldList& list) {
  TriangleChannel& triangle = sound.triangle;
  list.Add("sound.triangle.control", triangle.control);
  list.Add("sound.triangle.linearReload", triangle.linearReload);
  list.Add("sound.triangle.linear", triangle.linear);
  list.Add("sound.triangle.linearReloadFlag", triangle.linearReloadFlag);
  list.Add("sound.triangle.period", triangle.period);
  list.Add("sound.triangle.timer", triangle.timer);
  list.Add("sound.triangle.step", triangle.step);
  list.Add("sound.triangle.length", triangle.length);
  NoiseChannel& noise = sound.noise;
  list.Add("sound.noise.halt", noise.halt);
  list.Add("sound.noise.constant", noise.constant);
  list.Add("sound.noise.volume", noise.volume);
  list.Add("sound.noise.shortMode", noise.shortMode);
  list.Add("sound.noise.period", noise.period);
  list.Add("sound.noise.timer", noise.timer);
  list.Add("sound.noise.shift", noise.shift);
  list.Add("sound.noise.length", noise.length);
  AddEnvelope(list, "sound.noise", noise.envelope);
}

void AddDeltaModulation(FieldList& list) {
  DmcChannel& dmc = sound.dmc;
  list.Add("sound.dmc.loop", dmc.loop);
  list.Add("sound.dmc.rate", dmc.rate);
  list.Add("sound.dmc.timer", dmc.timer);
  list.Add("sound.dmc.level", dmc.level);
  list.Add("sound.dmc.sampleAddress", dmc.sampleAddress);
  list.Add("sound.dmc.sampleLength", dmc.sampleLength);
  list.Add("sound.dmc.address", dmc.address);
  list.Add("sound.dmc.bytesLeft", dmc.bytesLeft);
  list.Add("sound.dmc.buffer", dmc.buffer);
  list.Add("sound.dmc.bufferFull", dmc.bufferFull);
  list.Add("sound.dmc.shiftRegister", dmc.shiftRegister);
  list.Add("sound.dmc.bitsLeft", dmc.bitsLeft);
  list.Add("sound.dmc.silence", dmc.silence);
}

void AddSoundUnit(FieldList& list) {
  AddPulse(list, "sound.pulse[0]", sound.pulse[0]);
  AddPulse(list, "sound.pulse[1]", sound.pulse[1]);
  AddTriangleAndNoise(list);
  AddDeltaModulation(list);
  list.Add("sound.enabled", sound.enabled);
  list.Add("sound.fiveStep", sound.fiveStep);
  list.Add("sound.sequencerCycle", sound.sequencerCycle);
  list.Add("sound.sequencerStep", sound.sequencerStep);
  list.Add("sound.frameCycles", sound.frameCycles);
  list.Add("sound.frameRemainder", sound.frameRemainder);
  list.Add("sound.position", sound.position);
  list.Add("sound.listening", sound.listening);
  list.Add("sound.sampleIndex", sound.sampleIndex);
  list.Add("sound.sampleSum", sound.sampleSum);
  list.Add("sound.samples", sound.samples);
  list.Add("sound.mix", sound.mix);
  list.Add("sound.levels", sound.levels);
  list.Add("sound.filters.highPassSlowIn", sound.filters.highPassSlowIn);
  list.Add("sound.filters.highPassSlowOut", sound.filters.highPassSlowOut);
  list.Add("sound.filters.highPassFastIn", sound.filters.highPassFastIn);
  list.Add("sound.filters.highPassFastOut", sound.filters.highPassFastOut);
  list.Add("sound.filters.lowPassOut", sound.filters.lowPassOut);
}

void AddBoardAndPages(FieldList& list) {
  list.Add("board.kind", board.kind);
  list.Add("board.mapper", board.mapper);
  list.Add("board.mirroring", board.mirroring);
  list.Add("board.programRomSize", board.programRomSize);
  list.Add("board.characterRomSize", board.characterRomSize);
  list.Add("board.workRamSize", board.workRamSize);
  list.Add("board.battery", board.battery);
  list.Add("board.characterReadOnly", board.characterReadOnly);
  list.Add("board.batteryFile", board.batteryFile);
  list.Add("board.batteryWritten", board.batteryWritten);
  list.Add("board.bankChanges", board.bankChanges);
  list.Add("board.registers", board.registers);
  list.Add("board.programFile", board.programFile);
  list.Add("board.programOffset", board.programOffset);
  list.Add("board.patternOffset", board.patternOffset);
  list.Add("backPage", backPage);
  list.Add("drawingPage", drawingPage);
}

// The true picture's frame so far: the registers at its start and the
// changes since, with the cycles its flags are due at.
void AddPictureFrame(FieldList& list) {
  PictureFrameState& frame = pictureFrame;
  list.Add("picture.startControl", frame.startControl);
  list.Add("picture.startMask", frame.startMask);
  list.Add("picture.startT", frame.startT);
  list.Add("picture.startFineX", frame.startFineX);
  list.Add("picture.startV", frame.startV);
  list.Add("picture.startMirroring", frame.startMirroring);
  list.Add("picture.startPatternOffsets", frame.startPatternOffsets);
  list.Add("picture.changeCount", frame.changeCount);
  list.Add("picture.changeLine", frame.changeLine);
  list.Add("picture.changeControl", frame.changeControl);
  list.Add("picture.changeMask", frame.changeMask);
  list.Add("picture.changeT", frame.changeT);
  list.Add("picture.changeFineX", frame.changeFineX);
  list.Add("picture.changeV", frame.changeV);
  list.Add("picture.changeSetsV", frame.changeSetsV);
  list.Add("picture.changeMirroring", frame.changeMirroring);
  list.Add("picture.changePatternOffsets", frame.changePatternOffsets);
  list.Add("picture.spriteZeroCycle", frame.spriteZeroCycle);
  list.Add("picture.overflowCycle", frame.overflowCycle);
}

std::vector<MachineField> BuildFields() {
  FieldList list;
  AddProcessor(list);
  AddPictureProcessorAndJoypads(list);
  AddSoundUnit(list);
  AddBoardAndPages(list);
  AddPictureFrame(list);
  return std::move(list.fields());
}

int32_t TypeBytes(FieldType type) {
  switch (type) {
    case FieldType::Bool:
      return sizeof(bool);
    case FieldType::UInt8:
      return 1;
    case FieldType::Int16:
    case FieldType::UInt16:
      return 2;
    case FieldType::Int32:
      return 4;
    case FieldType::Double:
      return sizeof(double);
  }
  return 0;
}

// The page the display shows is the VGA's, read and set through its ports.
uint8_t ReadShownPage() {
  OutPort(kCrtcIndex, kCrtcStartAddressHigh);
  return InPort(kCrtcData);
}

void WriteShownPage(uint8_t page) {
  OutPort(kCrtcIndex, kCrtcStartAddressHigh);
  OutPort(kCrtcData, page);
}

}  // namespace

std::span<const MachineField> MachineFields() {
  static const std::vector<MachineField> fields = BuildFields();
  return fields;
}

int32_t FieldBytes(const MachineField& field) { return TypeBytes(field.type) * field.count; }

MachineRecord CopyMachineOut() {
  MachineRecord record{};
  for (const MachineField& field : MachineFields()) {
    const auto* from = static_cast<const uint8_t*>(field.at);
    record.bytes.insert(record.bytes.end(), from, from + FieldBytes(field));
  }
  record.shownPage = ReadShownPage();
  return record;
}

bool CopyMachineIn(const MachineRecord& record) {
  size_t total = 0;
  for (const MachineField& field : MachineFields()) total += static_cast<size_t>(FieldBytes(field));
  if (record.bytes.size() != total) return false;
  size_t offset = 0;
  for (const MachineField& field : MachineFields()) {
    const auto size = static_cast<size_t>(FieldBytes(field));
    std::memcpy(field.at, record.bytes.data() + offset, size);
    offset += size;
  }
  WriteShownPage(record.shownPage);
  return true;
}

}  // namespace quazmir
