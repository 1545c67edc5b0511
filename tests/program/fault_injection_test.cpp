// Tests program/error_recovery.cpp against the file layer's failures, over the whole program.
// The whole program with file operations made to fail, one run per
// failure, over the scenarios of support/program/fault_runs.h: it ends or
// goes on as the error recovery decides, never hangs, leaves no scratch
// file behind after an end, keeps its data file readable and never changes
// a cartridge.
#include <gtest/gtest.h>

#include "support/program/fault_runs.h"

namespace quazmir::test {
namespace {

// The count-only run sees each place of each kind where the program
// touches its files.
TEST_F(FaultRunTest, CountingRunFindsEveryPlace) {
  const Baseline baseline = Count(ScenarioNamed("Load16KB"));
  ASSERT_EQ(baseline.status, kStatusOrderlyEnd) << baseline.errors;
  EXPECT_EQ(baseline.errors, "");
  const auto nths = [&](FileOperation operation, const std::string& name, size_t bytes,
                        int opening) {
    const auto place = baseline.places.find({operation, name, bytes, opening});
    return place == baseline.places.end() ? size_t{0} : place->second.nths.size();
  };
  const std::string font0 = "C:\\QUAZMIR\\FONT0000.DSF";
  EXPECT_EQ(nths(FileOperation::Open, kDataFile, 0, 1), 1u);
  EXPECT_EQ(nths(FileOperation::Read, kDataFile, 128, 1), 1u);  // the directory record
  EXPECT_EQ(nths(FileOperation::ChangeDirectory, "C:\\QUAZMIR", 0, 0), 1u);
  EXPECT_EQ(nths(FileOperation::Read, font0, 16, 1), 256u);  // the glyphs
  // The loader: the magic bytes, four header bytes, eight more, then eight
  // blocks of the bank and four of the character ROM; then the claimed
  // bytes again for the hash: twelve blocks and the last sixteen bytes.
  EXPECT_EQ(nths(FileOperation::Read, kCartridge, 4, 1), 1u);
  EXPECT_EQ(nths(FileOperation::Read, kCartridge, 1, 1), 4u);
  EXPECT_EQ(nths(FileOperation::Read, kCartridge, 2048, 1), 24u);
  // Each bank block is written to both halves of the program ROM.
  EXPECT_EQ(nths(FileOperation::Create, "C:\\QUAZMIR\\PRGROM.tmp", 0, 1), 1u);
  EXPECT_EQ(nths(FileOperation::Write, "C:\\QUAZMIR\\PRGROM.tmp", 2048, 1), 16u);
  EXPECT_GT(nths(FileOperation::Read, "C:\\QUAZMIR\\PRGROM.tmp", 3, 1), 1000u);
  EXPECT_EQ(nths(FileOperation::Delete, "C:\\QUAZMIR\\SPR-RAM.tmp", 0, 1), 1u);
  EXPECT_EQ(baseline.counts[static_cast<int>(FileOperation::Delete)], 4);
}

// The battery file's operations are places of the table: made, filled in
// blocks, written and read by the game, flushed once after the frame of
// its writes, closed and kept.
TEST_F(FaultRunTest, CountingRunFindsTheBatteryFile) {
  const Baseline baseline = Count(ScenarioNamed("PlayWithBatteryFile"));
  ASSERT_EQ(baseline.status, kStatusOrderlyEnd) << baseline.errors;
  EXPECT_EQ(baseline.errors, "");
  const auto nths = [&](FileOperation operation, size_t bytes) {
    const auto place = baseline.places.find({operation, "C:\\QUAZMIR\\GAME.SAV", bytes, 1});
    return place == baseline.places.end() ? size_t{0} : place->second.nths.size();
  };
  EXPECT_EQ(nths(FileOperation::Create, 0), 1u);
  EXPECT_EQ(nths(FileOperation::Write, 2048), 4u);
  EXPECT_EQ(nths(FileOperation::Write, 1), 2u);
  EXPECT_EQ(nths(FileOperation::Read, 1), 1u);
  EXPECT_EQ(nths(FileOperation::Sync, 0), 1u);
  EXPECT_EQ(nths(FileOperation::Close, 0), 1u);
  EXPECT_EQ(nths(FileOperation::Delete, 0), 0u);
}

// Faults the table found, kept as rows of their own with what each run
// must show.
TEST_F(FaultRunTest, FoundFaultsStayMended) {
  struct Row {
    const char* what;
    const char* scenario;
    FileFault fault;
    int status;
    const char* errors;  // nullptr: whatever the general checks allow
    const char* left;    // a file that must be left in drive C, or must not ("!NAME")
  };
  const Row rows[] = {
      // The set-up went round for ever without a key, trying the fonts of a
      // dead disk; then each round asked for the directory. Now the first
      // answer cannot be stored on the dead disk, and the program ends
      // with the reason.
      {"dead disk at the font's open",
       "StartWithSetUp",
       {FileOperation::Open, 2, kErrorDeviceIo, FaultSpan::UntilCleared},
       1,
       "quazmir: QUAZMIR cannot write C:\\QUAZMIR.DAT: the disk reports an I/O error (error 57: "
       "C:\\QUAZMIR.DAT), terminating program...\n",
       nullptr},
      {"dead disk at the check for new files",
       "StartWithSetUp",
       {FileOperation::Create, 1, kErrorDiskFull, FaultSpan::UntilCleared},
       1,
       "quazmir: QUAZMIR cannot write C:\\QUAZMIR.DAT: the disk is full (error 61: "
       "C:\\QUAZMIR.DAT), terminating program...\n",
       nullptr},
      // A scratch file whose deletion failed was left without a word.
      {"failed deletion at the end",
       "Load16KB",
       {FileOperation::Delete, 1, kErrorDeviceIo},
       0,
       "quazmir: QUAZMIR cannot delete PRGROM.tmp: the disk reports an I/O error, so it is left "
       "behind (error 57: C:\\QUAZMIR\\PRGROM.tmp)\n",
       "QUAZMIR/PRGROM.tmp"},
      // The 27th write is the game's first into work RAM: the end, and
      // every scratch file named, since none can be deleted.
      {"dead disk at the game's first store",
       "Load16KB",
       {FileOperation::Write, 27, kErrorDiskFull, FaultSpan::UntilCleared},
       1,
       "quazmir: QUAZMIR cannot write NES-RAM.tmp: the disk is full (error 61: "
       "C:\\QUAZMIR\\NES-RAM.tmp)\n"
       "quazmir: QUAZMIR cannot delete PRGROM.tmp: the disk is full, so it is left behind "
       "(error 61: C:\\QUAZMIR\\PRGROM.tmp)\n"
       "quazmir: QUAZMIR cannot delete PPU-MEM.tmp: the disk is full, so it is left behind "
       "(error 61: C:\\QUAZMIR\\PPU-MEM.tmp)\n"
       "quazmir: QUAZMIR cannot delete NES-RAM.tmp: the disk is full, so it is left behind "
       "(error 61: C:\\QUAZMIR\\NES-RAM.tmp)\n"
       "quazmir: QUAZMIR cannot delete SPR-RAM.tmp: the disk is full, so it is left behind "
       "(error 61: C:\\QUAZMIR\\SPR-RAM.tmp)\n",
       "QUAZMIR/SPR-RAM.tmp"},
      // Closing a font after the set-up asked for a directory whose answer
      // could not be stored any more (the data file was closed), and ended
      // naming no file.
      {"failed close of a font after the set-up",
       "StartWithSetUp",
       {FileOperation::Close, 2, kErrorPathNotFound},
       1,
       "quazmir: QUAZMIR cannot close C:\\QUAZMIR\\FONT0000.DSF (error 76: "
       "C:\\QUAZMIR\\FONT0000.DSF), terminating program...\n",
       nullptr},
      // The empty font that the check once made in C:\ stayed when closing
      // it ended the program; the check makes none now, and a failed close
      // still leaves none.
      {"failed close of an empty font",
       "StartInAMovedDirectory",
       {FileOperation::Close, 1, kErrorFileNotFound},
       1,
       nullptr,
       "!FONT0000.DSF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Scenario& scenario = ScenarioNamed(row.scenario);
    cartridge_.clear();
    const Outcome outcome = RunWith(scenario, row.fault, 2000000);
    EXPECT_EQ(Complaints(outcome), "");
    EXPECT_EQ(outcome.status, row.status);
    if (row.errors != nullptr) {
      EXPECT_EQ(outcome.errors, row.errors);
    }
    if (row.left != nullptr && row.left[0] == '!') {
      EXPECT_FALSE(Exists(row.left + 1));
    } else if (row.left != nullptr) {
      EXPECT_TRUE(Exists(row.left));
    }
  }
}

struct TableShard {
  const char* scenario;
  size_t shard;
  size_t shards;
};

void PrintTo(const TableShard& shard, std::ostream* out) {
  *out << shard.scenario << ", shard " << shard.shard + 1 << " of " << shard.shards;
}

class FaultTableTest : public FaultRunTest, public testing::WithParamInterface<TableShard> {};

TEST_P(FaultTableTest, EveryPlaceAndKindOfFileOperation) {
  const Scenario& scenario = ScenarioNamed(GetParam().scenario);
  const Baseline baseline = Count(scenario);
  ASSERT_EQ(baseline.status, kStatusOrderlyEnd) << baseline.errors;
  ASSERT_EQ(baseline.errors, "");
  const std::vector<FileFault> faults = TableInjections(scenario, baseline);
  ASSERT_GT(faults.size(), GetParam().shards);
  for (size_t i = GetParam().shard; i < faults.size(); i += GetParam().shards) {
    const Outcome outcome = RunWith(scenario, faults[i], OperationLimit(baseline));
    EXPECT_EQ(Complaints(outcome), "") << Describe(faults[i]) << " (" << outcome.fired.name
                                       << "), status " << outcome.status << ", standard error:\n"
                                       << outcome.errors;
  }
}

std::vector<TableShard> Shards() {
  std::vector<TableShard> shards;
  for (const Scenario& scenario : kScenarios) {
    const std::string name = scenario.name;
    // Shards of a few seconds each, so that ctest spreads them over the
    // cores and a sanitizer build stays well inside the timeout.
    const size_t count = name == "Play60Frames"     ? 8
                         : name == "Debugger"       ? 4
                         : name.starts_with("Load") ? 2
                                                    : 1;
    for (size_t shard = 0; shard < count; ++shard) shards.push_back({scenario.name, shard, count});
  }
  return shards;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, FaultTableTest, testing::ValuesIn(Shards()),
                         [](const testing::TestParamInfo<TableShard>& testInfo) {
                           std::string name = testInfo.param.scenario;
                           if (testInfo.param.shards > 1)
                             name += "Shard" + std::to_string(testInfo.param.shard + 1);
                           return name;
                         });

}  // namespace
}  // namespace quazmir::test
