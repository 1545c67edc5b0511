// The machine's module-wide records as one: the store, the processor, the
// address space, the board, the console screen and the sound unit.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quazmir {

// Sets every module-wide record of the machine back to its start state, for
// tests; ResetAllState calls it.
void ResetMachine();

// One named piece of the machine's state outside the four store files: a
// value, or an array of values of one type, in place.
enum class FieldType : uint8_t { Bool, UInt8, Int16, UInt16, Int32, Double };

struct MachineField {
  std::string name;  // "cpu.pc", "sound.pulse[1].envelope.decay"
  FieldType type;
  void* at;
  int32_t count;  // 1, or the array's length
};

// Every piece, in a fixed order: the processor, the picture processor, the
// joypads, the sound unit, the board, the console pages and the page the
// display shows. The frame timing is the processor's cycle and frame
// counters and the sound unit's frame position.
std::span<const MachineField> MachineFields();
int32_t FieldBytes(const MachineField& field);

// The machine as one copy, field after field in the order of MachineFields.
struct MachineRecord {
  std::vector<uint8_t> bytes;
  uint8_t shownPage;  // the display's start address, high byte
};

MachineRecord CopyMachineOut();
// Puts a copy back whole; the store files are the caller's to match. A
// record that does not fit the list (from another build) changes nothing
// and gives false.
bool CopyMachineIn(const MachineRecord& record);

}  // namespace quazmir
