// The cost of a save and of a load of a running 512 KB cartridge (an MMC1
// image of 32 program banks and character RAM), outside their flushes: the
// time from each flush's start to the next host call is left out, so the
// figure is the program's own work and not the disk's. The flush of the
// folder that holds the save is left in.
//
//   bench_saves [--folder=DIR] [Google Benchmark flags]
//
// Drive C and the save go to DIR (default: the system's temporary folder).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/host_calls.h"
#include "platform/headless/headless.h"
#include "program/main_sequence.h"
#include "program/saves/saved_machine.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int32_t kBanks = 32;  // 16 KB each: 512 KB of program ROM
constexpr int32_t kBankSize = 16384;

// Every bank jumps to $C000 from its start, and its reset vector is $C000,
// so whichever bank stands there spins in place.
std::vector<uint8_t> BigCartridge() {
  std::vector<uint8_t> image = {'N', 'E', 'S', 0x1A, kBanks, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int32_t bank = 0; bank < kBanks; ++bank) {
    std::vector<uint8_t> bytes(kBankSize, 0xEA);
    bytes[0] = 0x4C;  // JMP $C000
    bytes[1] = 0x00;
    bytes[2] = 0xC0;
    bytes[kBankSize - 4] = 0x00;  // reset vector
    bytes[kBankSize - 3] = 0xC0;
    image.insert(image.end(), bytes.begin(), bytes.end());
  }
  return image;
}

// The time spent in flushes since the watch was reset.
struct FlushClock {
  bool inFlush = false;
  Clock::time_point flushStart;
  Clock::duration flushed{};
};
FlushClock flushClock;

void TimeFlushes(quazmir::HostCall call, const char*) {
  const Clock::time_point now = Clock::now();
  if (flushClock.inFlush) flushClock.flushed += now - flushClock.flushStart;
  flushClock.inFlush = call == quazmir::HostCall::Sync;
  flushClock.flushStart = now;
}

// One save or load, timed without its flushes.
template <typename Step>
void TimeOutsideFlushes(benchmark::State& state, Step step) {
  quazmir::WatchHostCalls(TimeFlushes);
  for (auto _ : state) {
    flushClock = FlushClock{};
    const Clock::time_point start = Clock::now();
    std::string reason;
    if (!step(reason)) {
      state.SkipWithError(reason.c_str());
      break;
    }
    const Clock::time_point end = Clock::now();
    if (flushClock.inFlush) flushClock.flushed += end - flushClock.flushStart;
    state.SetIterationTime(std::chrono::duration<double>(end - start - flushClock.flushed).count());
  }
  quazmir::WatchHostCalls(nullptr);
}

fs::path benchFolder = fs::temp_directory_path();
std::string saveFolder;

void BM_SaveMachine(benchmark::State& state) {
  TimeOutsideFlushes(state,
                     [](std::string& reason) { return quazmir::SaveMachine(saveFolder, reason); });
}
BENCHMARK(BM_SaveMachine)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_LoadMachine(benchmark::State& state) {
  TimeOutsideFlushes(state,
                     [](std::string& reason) { return quazmir::LoadMachine(saveFolder, reason); });
}
BENCHMARK(BM_LoadMachine)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A drive C with the companion files and the cartridge, the cartridge
// started through the set-up and left running.
bool StartCartridge(const fs::path& drive) {
  const fs::path folder = drive / "QUAZMIR";
  fs::create_directories(folder);
  for (const char* name : {"FONT0000.DSF", "FONT0001.DSF", "QUAZMIR.BMP", "DEMO.NES"}) {
    fs::copy_file(fs::path(QUAZMIR_COMPANION_DIR) / name, folder / name);
  }
  const std::vector<uint8_t> image = BigCartridge();
  std::ofstream(folder / "BIG.NES", std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));
  quazmir::SetDriveCRoot(drive.string());
  std::string messages;
  const int status = quazmir::RunHeadlessScript(
      "type C:\\QUAZMIR\nkey ENTER\ntype BIG.NES\nkey ENTER\nkey F2\npolls 5\nstop\n",
      quazmir::RunMainSequence, &messages);
  if (status != 0) std::fprintf(stderr, "the cartridge did not start: %s\n", messages.c_str());
  return status == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> arguments;
  for (int i = 0; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with("--folder=")) {
      benchFolder = std::string(argument.substr(9));
    } else {
      arguments.push_back(argv[i]);
    }
  }
  const fs::path drive = benchFolder / ("quazmir-bench-saves-" + std::to_string(getpid()));
  saveFolder = (drive / "save").string();
  if (!StartCartridge(drive)) return 1;
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(drive, ignored);
  return 0;
}
