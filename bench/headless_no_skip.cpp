// quazmir-headless with every waiting loop run in full, iteration by
// iteration: the benchmark table's comparison for the skip (bench/run.sh).
// Built with the benchmarks only and never installed.
#include "app/main_sequence.h"
#include "cpu/wait_loop.h"
#include "platform/front_ends.h"

int main(int argc, char** argv) {
  quazmir::SetWaitLoopSkip(false);
  return quazmir::RunHeadless(argc, argv, quazmir::RunMainSequence);
}
