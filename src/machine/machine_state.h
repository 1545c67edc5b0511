// The machine's module-wide records as one: the store, the processor, the
// address space, the board, the console screen and the sound unit.
#pragma once

#include <cstdint>
#include <functional>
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

// The values a field may hold: its type's whole range, or the narrower one
// the code relies on where the field is an index, a count or a bound.
struct FieldRange {
  double low;
  double high;
};

struct MachineField {
  std::string name;  // "cpu.pc", "sound.pulse[1].envelope.decay"
  FieldType type;
  void* at;
  int32_t count;  // 1, or the array's length
  FieldRange range;
};

// Every piece, in a fixed order: the processor, the picture processor, the
// joypads, the sound unit, the board, the console pages and the page the
// display shows. The frame timing is the clock's cycle count, the
// processor's frame counter and the sound unit's frame position.
std::span<const MachineField> MachineFields();
int32_t FieldBytes(const MachineField& field);

// What a field type is, the one place each type is described: its size, its
// whole range, and one value read out as a double and put back from one
// (exact for every type; a value put back is in the type's range).
struct FieldTypeInfo {
  int32_t bytes;
  FieldRange range;
  double (*load)(const uint8_t* at);
  void (*store)(double value, uint8_t* at);
};
const FieldTypeInfo& TypeInfo(FieldType type);
int32_t TypeBytes(FieldType type);
FieldRange TypeRange(FieldType type);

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

// What is wrong with a record that no single field's range can say (the
// board's registers by its kind, its store files and offsets against the
// files' sizes and the cartridge's, the sound unit's frame position), ""
// when nothing is. fileBytes gives a store file's size by its handle, -1 for a
// handle that is no store file.
std::string MachineRecordProblem(const MachineRecord& record,
                                 const std::function<int64_t(int16_t handle)>& fileBytes);

}  // namespace quazmir
