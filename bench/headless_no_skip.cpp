// quazmir-headless with every waiting loop run in full, iteration by
// iteration: the benchmark table's comparison for the skip (bench/run.sh).
// Built with the benchmarks only and never installed.
#include "platform/headless/headless.h"
#include "program/main_sequence.h"
#include "program/run/wait_loop.h"

int main(int argc, char** argv) {
  quazmir::SetWaitLoopSkip(false);
  return quazmir::RunHeadless(argc, argv, quazmir::RunMainSequence);
}
