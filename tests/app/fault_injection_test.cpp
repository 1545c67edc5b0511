// The whole program with file operations made to fail, one run per
// failure, over the scenarios of fault_runs.h: it ends or goes on as the
// error recovery decides, never hangs, leaves no scratch file behind after
// an end, keeps its data file readable and never changes a cartridge.
#include <gtest/gtest.h>

#include "fault_runs.h"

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
  // blocks of the bank and four of the character ROM.
  EXPECT_EQ(nths(FileOperation::Read, kCartridge, 4, 1), 1u);
  EXPECT_EQ(nths(FileOperation::Read, kCartridge, 1, 1), 4u);
  EXPECT_EQ(nths(FileOperation::Read, kCartridge, 2048, 1), 12u);
  // Each bank block is written to both halves of the program ROM.
  EXPECT_EQ(nths(FileOperation::Create, "C:\\QUAZMIR\\PRGROM.tmp", 0, 1), 1u);
  EXPECT_EQ(nths(FileOperation::Write, "C:\\QUAZMIR\\PRGROM.tmp", 2048, 1), 16u);
  EXPECT_GT(nths(FileOperation::Read, "C:\\QUAZMIR\\PRGROM.tmp", 3, 1), 1000u);
  EXPECT_EQ(nths(FileOperation::Delete, "C:\\QUAZMIR\\SPR-RAM.tmp", 0, 1), 1u);
  EXPECT_EQ(baseline.counts[static_cast<int>(FileOperation::Delete)], 4);
}

struct TablePart {
  const char* scenario;
  size_t part;
  size_t parts;
};

class FaultTableTest : public FaultRunTest, public testing::WithParamInterface<TablePart> {};

TEST_P(FaultTableTest, EveryPlaceAndKindOfFileOperation) {
  const Scenario& scenario = ScenarioNamed(GetParam().scenario);
  const Baseline baseline = Count(scenario);
  ASSERT_EQ(baseline.status, kStatusOrderlyEnd) << baseline.errors;
  ASSERT_EQ(baseline.errors, "");
  const std::vector<FileFault> faults = TableInjections(scenario, baseline);
  ASSERT_GT(faults.size(), GetParam().parts);
  for (size_t i = GetParam().part; i < faults.size(); i += GetParam().parts) {
    const Outcome outcome = RunWith(scenario, faults[i], OperationLimit(baseline));
    EXPECT_EQ(Complaints(outcome), "") << Describe(faults[i]) << " (" << outcome.fired.name
                                       << "), status " << outcome.status << ", standard error:\n"
                                       << outcome.errors;
  }
}

std::vector<TablePart> Parts() {
  std::vector<TablePart> parts;
  for (const Scenario& scenario : kScenarios) {
    const std::string name = scenario.name;
    const size_t count = name == "Play60Frames" ? 4 : name == "Debugger" ? 2 : 1;
    for (size_t part = 0; part < count; ++part) parts.push_back({scenario.name, part, count});
  }
  return parts;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, FaultTableTest, testing::ValuesIn(Parts()),
                         [](const testing::TestParamInfo<TablePart>& info) {
                           std::string name = info.param.scenario;
                           if (info.param.parts > 1)
                             name += "Part" + std::to_string(info.param.part + 1);
                           return name;
                         });

}  // namespace
}  // namespace quazmir::test
