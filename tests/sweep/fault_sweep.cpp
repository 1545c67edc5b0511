// The long fault sweep: the scenarios of the fault-injection table with a
// failure at every single file operation, one run each, under the same
// checks. Not part of the test suite; scripts/fault-sweep.sh runs it in
// shards on every core.
//
//   fault_sweep SCENARIO count          the operations of a run, by kind
//   fault_sweep SCENARIO SHARD SHARDS   every SHARDS-th injection from SHARD on
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "support/program/fault_runs.h"

namespace quazmir::test {
namespace {

std::string sweptScenario;
size_t sweptShard = 0;
size_t sweptShards = 0;  // 0: count only

TEST_F(FaultRunTest, EveryFileOperation) {
  const Scenario& scenario = ScenarioNamed(sweptScenario);
  const Baseline baseline = Count(scenario);
  ASSERT_EQ(baseline.status, kStatusOrderlyEnd) << baseline.errors;
  const std::vector<FileFault> faults = SweepInjections(baseline);
  if (sweptShards == 0) {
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
  for (size_t i = sweptShard; i < faults.size(); i += sweptShards) {
    const Outcome outcome = RunWith(scenario, faults[i], OperationLimit(baseline));
    const std::string complaints = Complaints(outcome);
    ++tried;
    // A shard cut short still tells how far it came.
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
  std::cout << "swept " << scenario.name << " shard " << sweptShard + 1 << "/" << sweptShards
            << ": tried " << tried << ", failed " << failed << "\n";
}

}  // namespace
}  // namespace quazmir::test

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  using quazmir::test::sweptShard;
  using quazmir::test::sweptShards;
  if (argc == 3 && std::string(argv[2]) == "count") {
    quazmir::test::sweptScenario = argv[1];
  } else if (argc == 4) {
    quazmir::test::sweptScenario = argv[1];
    sweptShard = std::strtoul(argv[2], nullptr, 10);
    sweptShards = std::strtoul(argv[3], nullptr, 10);
    if (sweptShards == 0 || sweptShard >= sweptShards) {
      std::cerr << "SHARD must be below SHARDS\n";
      return 2;
    }
  } else {
    std::cerr << "usage: fault_sweep SCENARIO count | fault_sweep SCENARIO SHARD SHARDS\n";
    return 2;
  }
  return RUN_ALL_TESTS();
}
