// Tests machine/machine_state.cpp on the demo cartridge, through the run
// loop a frame at a time: the machine copied out, everything reset, the copy
// put back, and the run goes on as if it had never stopped.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "machine/board/board.h"
#include "machine/cpu/cpu_state.h"
#include "machine/machine_state.h"
#include "machine/picture/console_screen.h"
#include "machine/picture/ppu_state.h"
#include "machine/store/memory_store.h"
#include "platform/files/dos_files.h"
#include "platform/vga/display.h"
#include "program/program_state.h"
#include "program/run/run_loop.h"
#include "support/platform/fixture.h"
#include "support/program/demo_store.h"

namespace quazmir {
namespace {

using StoreContents = std::array<std::vector<uint8_t>, 4>;

// One stretch of a store file to copy out and back. The first address is in the file's own
// numbering, so program ROM starts at 0x8000 and not at 0.
struct StoreExtent {
  StoreFile file;
  int32_t first;
  int32_t size;
};
// The row order gives each index of StoreContents its file, so the number of rows must stay equal
// to that array's size.
constexpr StoreExtent kStoreExtents[] = {
    {StoreFile::ProgramRom, 0x8000, 0x8000},
    {StoreFile::PictureMemory, 0, 0x4000},
    {StoreFile::WorkRam, 0, 0x800},
    {StoreFile::SpriteMemory, 0, 0x100},
};

StoreContents ReadStoreContents() {
  StoreContents contents;
  for (size_t k = 0; k < contents.size(); ++k) {
    // The vector is sized before the read because its length is the only thing that says how many
    // bytes are wanted.
    contents[k].resize(static_cast<size_t>(kStoreExtents[k].size));
    ReadStore(kStoreExtents[k].file, kStoreExtents[k].first, contents[k]);
  }
  return contents;
}

void WriteStoreContents(const StoreContents& contents) {
  for (size_t k = 0; k < contents.size(); ++k)
    WriteStore(kStoreExtents[k].file, kStoreExtents[k].first, contents[k]);
}

// The names of the fields whose bytes differ between two copies; the
// clock reading at the last frame end is the host's, not the machine's.
std::vector<std::string> DifferingFields(const MachineRecord& a, const MachineRecord& b) {
  std::vector<std::string> names;
  // A record is one run of bytes with the fields back to back in the order of MachineFields(), so
  // a field's place is the sum of the sizes before it.
  size_t offset = 0;
  for (const MachineField& field : MachineFields()) {
    const auto size = static_cast<size_t>(FieldBytes(field));
    if (field.name != "cpu.frameStartTime" &&
        std::memcmp(a.bytes.data() + offset, b.bytes.data() + offset, size) != 0) {
      names.push_back(field.name);
    }
    // This also runs for equal and left-out fields; otherwise every later field would be compared
    // at the wrong place.
    offset += size;
  }
  return names;
}

// The first pixel where two pictures differ, or -1.
int64_t FirstDifference(const ShownPicture& a, const ShownPicture& b) {
  // Pictures of different sizes count as differing from pixel 0, which also keeps the loop from
  // reading past the end of the smaller one.
  if (a.width != b.width || a.height != b.height) return 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) {
    // A pixel takes three bytes, so a difference at byte 7 is reported as pixel 2.
    if (a.rgb[i] != b.rgb[i]) return static_cast<int64_t>(i / 3);
  }
  return -1;
}

class MachineRecordTest : public test::QuazmirTest {
 protected:
  void SetUp() override {
    QuazmirTest::SetUp();
    test::PutDemoInStore();
  }

  void TearDown() override {
    CloseStoreFiles();
    QuazmirTest::TearDown();
  }
};

TEST_F(MachineRecordTest, CopyPutBackAfterAResetRunsOnAsIfItNeverStopped) {
  for (int frame = 0; frame < 40; ++frame) RunProcessorFrame();
  ASSERT_EQ(cpu.frameCount, 40);
  ASSERT_NE(ppu.mask, 0) << "the demo has not turned its picture on";
  const MachineRecord saved = CopyMachineOut();
  // The store's bytes are saved separately, next to the record, and both are put back below.
  const StoreContents savedStore = ReadStoreContents();

  // The uninterrupted run: frames 41 to 60 are kept as the reference for the resumed run.
  constexpr int kFramesOn = 20;
  std::vector<ShownPicture> pictures;
  for (int frame = 0; frame < kFramesOn; ++frame) {
    RunProcessorFrame();
    pictures.push_back(CaptureShownPicture());
  }
  // With a picture that never changed, the comparisons below could pass without the machine having
  // resumed properly.
  ASSERT_NE(FirstDifference(pictures.front(), pictures.back()), -1) << "the demo stood still";
  const MachineRecord reference = CopyMachineOut();
  const StoreContents referenceStore = ReadStoreContents();

  // A new start of the program: the store files opened again on what they
  // held.
  ResetAllState();
  SetDriveCRoot(driveC_.string());
  ASSERT_EQ(cpu.frameCount, 0);
  OpenStoreFiles();
  // The files still hold what frame 60 left in them, so the contents from frame 40 must be written
  // over them.
  WriteStoreContents(savedStore);
  EnterConsoleScreen();
  ASSERT_TRUE(CopyMachineIn(saved));
  EXPECT_EQ(cpu.frameCount, 40);
  EXPECT_EQ(board.mirroring, kMirrorVertical);

  for (int frame = 0; frame < kFramesOn; ++frame) {
    RunProcessorFrame();
    EXPECT_EQ(FirstDifference(CaptureShownPicture(), pictures[static_cast<size_t>(frame)]), -1)
        << "frame " << frame << " after the copy";
  }
  const StoreContents store = ReadStoreContents();
  for (size_t k = 0; k < store.size(); ++k) EXPECT_EQ(store[k], referenceStore[k]) << "file " << k;
  // Comparing lists of names makes a failure print which fields went astray.
  EXPECT_EQ(DifferingFields(CopyMachineOut(), reference), std::vector<std::string>{});
}

TEST_F(MachineRecordTest, RecordOfAnotherShapeChangesNothing) {
  RunProcessorFrame();
  MachineRecord record = CopyMachineOut();
  const int32_t pc = cpu.pc;
  // One byte short is enough to make the shape wrong. The 0xFF filling would show up in the
  // program counter or frame count if part of the record were copied before the refusal.
  record.bytes.pop_back();
  std::fill(record.bytes.begin(), record.bytes.end(), uint8_t{0xFF});
  EXPECT_FALSE(CopyMachineIn(record));
  EXPECT_EQ(cpu.pc, pc);
  EXPECT_EQ(cpu.frameCount, 1);
}

}  // namespace
}  // namespace quazmir
