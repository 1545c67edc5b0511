// Every seed of the fuzz corpus and every input that once made a fuzz
// target fail, run through its target again: under the sanitizer build none
// of them may touch memory it should not, and none may crash or hang.
// Seeds named good-* are read through without the program ending (a script
// ends with status 0); seeds named bad-* end it (a script with another
// status).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/targets.h"
#include "program/program_state.h"
#include "support/platform/fixture.h"

namespace quazmir::fuzz {
namespace {

namespace fs = std::filesystem;

}  // namespace

void PrintTo(const NamedTarget& target, std::ostream* out) { *out << target.name; }

namespace {

class FuzzCorpusTest : public test::QuazmirTest,
                       public ::testing::WithParamInterface<NamedTarget> {};

std::vector<fs::path> Inputs(const NamedTarget& target) {
  std::vector<fs::path> inputs;
  for (const char* folder : {"corpus", "regressions"}) {
    const fs::path dir = fs::path(QUAZMIR_SOURCE_DIR) / "tests" / "fuzz" / folder / target.name;
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

std::vector<uint8_t> Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

TEST_P(FuzzCorpusTest, EveryInputRunsThrough) {
  const NamedTarget& target = GetParam();
  const std::vector<fs::path> inputs = Inputs(target);
  ASSERT_FALSE(inputs.empty()) << "no seeds for " << target.name;
  for (const fs::path& path : inputs) {
    SCOPED_TRACE(path.string());
    const std::vector<uint8_t> data = Contents(path);
    target.run(data.data(), data.size());
  }
}

TEST_P(FuzzCorpusTest, GoodSeedsAreReadThroughAndBadOnesEndTheProgram) {
  const NamedTarget& target = GetParam();
  bool sawGood = false;
  for (const fs::path& path : Inputs(target)) {
    const std::string name = path.filename().string();
    const bool good = name.starts_with("good-");
    if (!good && !name.starts_with("bad-")) continue;
    SCOPED_TRACE(path.string());
    const std::vector<uint8_t> data = Contents(path);
    const Outcome outcome = target.run(data.data(), data.size());
    if (good) {
      sawGood = true;
      EXPECT_FALSE(outcome.ended) << "the program ended with status " << outcome.status;
      EXPECT_EQ(outcome.status, 0);
    } else {
      EXPECT_TRUE(outcome.ended || outcome.status != 0) << "the program went on";
    }
  }
  EXPECT_TRUE(sawGood) << "every target needs a seed that is read through";
}

// A target keeps its set-up from one input to the next: an input must end
// the same way and leave the same digest whether it runs first in a fresh
// program or after every other input of its target, in either order.
TEST_P(FuzzCorpusTest, AnInputRunsAfterOthersAsItDoesFirst) {
  const NamedTarget& target = GetParam();
  std::vector<std::vector<uint8_t>> inputs;
  for (const fs::path& path : Inputs(target)) inputs.push_back(Contents(path));
  std::vector<Outcome> first;
  for (const std::vector<uint8_t>& data : inputs) {
    ResetAllState();
    first.push_back(target.run(data.data(), data.size()));
  }
  for (const bool backwards : {false, true}) {
    ResetAllState();
    for (size_t k = 0; k < inputs.size(); ++k) {
      const size_t i = backwards ? inputs.size() - 1 - k : k;
      SCOPED_TRACE(Inputs(target)[i].string() + (backwards ? " (backwards)" : ""));
      const Outcome again = target.run(inputs[i].data(), inputs[i].size());
      EXPECT_EQ(again.ended, first[i].ended);
      EXPECT_EQ(again.status, first[i].status);
      EXPECT_EQ(again.digest, first[i].digest);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpusTest, ::testing::ValuesIn(kTargets),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace quazmir::fuzz
