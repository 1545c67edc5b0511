// The long fault sweep: the scenarios of the fault-injection table with a
// failure at every single file operation, one run each, under the same
// checks. Not part of the test suite; scripts/fault-sweep.sh runs it in
// parts on every core.
//
//   fault_sweep SCENARIO count       the operations of a run, by kind
//   fault_sweep SCENARIO PART PARTS  every PARTS-th injection from PART on
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "support/program/fault_runs.h"

namespace quazmir::test {
namespace {

std::string sweptScenario;
size_t sweptPart = 0;
size_t sweptParts = 0;  // 0: count only

TEST_F(FaultRunTest, EveryFileOperation) {
  const Scenario& scenario = ScenarioNamed(sweptScenario);
  const Baseline baseline = Count(scenario);
  ASSERT_EQ(baseline.status, kStatusOrderlyEnd) << baseline.errors;
  const std::vector<FileFault> faults = SweepInjections(baseline);
  if (sweptParts == 0) {
    std::cout << scenario.name << ": " << baseline.total << " file operations (";
    for (int kind = 0; kind < kKinds; ++kind) {
      if (baseline.counts[kind] == 0) continue;
      std::cout << (kind == 0 ? "" : ", ") << KindName(static_cast<FileOperation>(kind)) << " "
                << baseline.counts[kind];
    }
    std::cout << "), " << TableInjections(scenario, baseline).size()
              << " injections in the table\n";
    return;
  }
  size_t tried = 0;
  size_t failed = 0;
  for (size_t i = sweptPart; i < faults.size(); i += sweptParts) {
    const Outcome outcome = RunWith(scenario, faults[i], OperationLimit(baseline));
    const std::string complaints = Complaints(outcome);
    ++tried;
    // A part cut short still tells how far it came.
    if (tried % 100 == 0)
      std::cout << "progress: tried " << tried << ", failed " << failed << std::endl;
    if (!complaints.empty()) {
      ++failed;
      ADD_FAILURE() << Describe(faults[i]) << " (" << outcome.fired.name << "), status "
                    << outcome.status << ":\n"
                    << complaints << "standard error:\n"
                    << outcome.errors;
    }
  }
  std::cout << "swept " << scenario.name << " part " << sweptPart + 1 << "/" << sweptParts
            << ": tried " << tried << ", failed " << failed << "\n";
}

}  // namespace
}  // namespace quazmir::test

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  using quazmir::test::sweptPart;
  using quazmir::test::sweptParts;
  if (argc == 3 && std::string(argv[2]) == "count") {
    quazmir::test::sweptScenario = argv[1];
  } else if (argc == 4) {
    quazmir::test::sweptScenario = argv[1];
    sweptPart = std::strtoul(argv[2], nullptr, 10);
    sweptParts = std::strtoul(argv[3], nullptr, 10);
    if (sweptParts == 0 || sweptPart >= sweptParts) {
      std::cerr << "PART must be below PARTS\n";
      return 2;
    }
  } else {
    std::cerr << "usage: fault_sweep SCENARIO count | fault_sweep SCENARIO PART PARTS\n";
    return 2;
  }
  return RUN_ALL_TESTS();
}
