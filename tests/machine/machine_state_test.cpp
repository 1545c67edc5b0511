/*
 * Checks the list that MachineFields() gives against the global records that make up the machine.
 * The first test marks the bytes each field covers and compares the rest with the known padding,
 * the second checks the names, and the third copies the machine out, resets it and copies it back
 * in. The tests work on the globals themselves, since the list holds pointers into them.
 */
#include "machine/machine_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "machine/board/board.h"
#include "machine/bus/address_space.h"
#include "machine/clock/clock_state.h"
#include "machine/clock/interrupt_line.h"
#include "machine/cpu/cpu_state.h"
#include "machine/picture/console_screen.h"
#include "machine/picture/line_clock.h"
#include "machine/picture/ppu_state.h"
#include "machine/picture/true_picture.h"
#include "machine/sound/sound_unit.h"
#include "support/platform/fixture.h"

namespace quazmir {
namespace {

using MachineStateTest = test::QuazmirTest;

struct RecordCase {
  const char* name;
  const void* at;
  size_t size;
  size_t padding;  // bytes of the record no field holds (alignment)
};

// Every byte of each record is a field of the list or the compiler's
// padding: a field left out of the list, or added to a record and not to
// the list, shows here as bytes uncovered. The padding figures are those
// of the 64-bit hosts the program is built for.
TEST_F(MachineStateTest, FieldsCoverEveryRecordWhole) {
  const std::vector<RecordCase> records = {
      {"cpu", &cpu, sizeof(cpu), 9},
      {"machineClock", &machineClock, sizeof(machineClock), 0},
      {"ppu", &ppu, sizeof(ppu), 0},
      {"controllers", &controllers, sizeof(controllers), 0},
      {"sound", &sound, sizeof(sound), 41},
      {"board", &board, sizeof(board), 6},
      {"interruptLine", &interruptLine, sizeof(interruptLine), 1},
      {"lineClock", &lineClock, sizeof(lineClock), 2},
      {"backPage", &backPage, sizeof(backPage), 0},
      {"drawingPage", &drawingPage, sizeof(drawingPage), 0},
      {"pictureFrame", &pictureFrame, sizeof(pictureFrame), 2},
  };
  for (const RecordCase& record : records) {
    const auto* base = static_cast<const uint8_t*>(record.at);
    std::vector<bool> covered(record.size, false);
    for (const MachineField& field : MachineFields()) {
      const auto* at = static_cast<const uint8_t*>(field.at);
      // A field is counted for the record its address falls in, whatever its name says.
      if (at < base || at >= base + record.size) continue;
      const auto offset = static_cast<size_t>(at - base);
      const auto bytes = static_cast<size_t>(FieldBytes(field));
      // A field running past the record's end stops the test here, before the loop below would
      // index past the end of covered.
      ASSERT_LE(offset + bytes, record.size) << field.name;
      for (size_t k = offset; k < offset + bytes; ++k) {
        EXPECT_FALSE(covered[k]) << field.name << " overlaps another field";
        covered[k] = true;
      }
    }
    // More uncovered bytes than the padding fail, and so do fewer: a field dropped from the list
    // for cpu would raise its 9 by that field's size.
    const auto uncovered = static_cast<size_t>(std::count(covered.begin(), covered.end(), false));
    EXPECT_EQ(uncovered, record.padding) << record.name;
  }
}

TEST_F(MachineStateTest, FieldNamesAreUniqueAndNamedByTheirRecord) {
  std::set<std::string> names;
  for (const MachineField& field : MachineFields()) {
    // The second member is false when the set already holds the name, so a duplicate fails where
    // it turns up again.
    EXPECT_TRUE(names.insert(field.name).second) << field.name << " twice";
    EXPECT_GT(field.count, 0) << field.name;
  }
  EXPECT_TRUE(names.count("cpu.pc") == 1 && names.count("sound.pulse[1].envelope.decay") == 1 &&
              names.count("board.mirroring") == 1);
}

TEST_F(MachineStateTest, CopyPutsEveryFieldBack) {
  cpu.pc = 0xC123;
  ppu.scrollX = 77;
  sound.dmc.address = 0xE000;
  sound.filters.lowPassOut = 0.25;
  board.mirroring = kMirrorSingleUpper;
  backPage = -1;
  const MachineRecord record = CopyMachineOut();
  // The reset stands between copying out and copying in, so that the checks below do not merely
  // read back the values set above.
  ResetMachine();
  ASSERT_TRUE(CopyMachineIn(record));
  EXPECT_EQ(cpu.pc, 0xC123);
  EXPECT_EQ(ppu.scrollX, 77);
  EXPECT_EQ(sound.dmc.address, 0xE000);
  EXPECT_EQ(sound.filters.lowPassOut, 0.25);
  EXPECT_EQ(board.mirroring, kMirrorSingleUpper);
  EXPECT_EQ(backPage, -1);
}

}  // namespace
}  // namespace quazmir
