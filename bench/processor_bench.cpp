// The processor alone on the busy cartridge: the time of one emulated
// frame, with its store accesses per frame, for profiling the run loop
// without the rest of the program (perf record bench_processor).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "machine/cpu/cpu_state.h"
#include "machine/store/memory_store.h"
#include "platform/files/dos_files.h"
#include "program/program_state.h"
#include "program/run/run_loop.h"

namespace {

namespace fs = std::filesystem;

// Sets the machine up by hand, without the cartridge loader, then times successive frames of one
// continuing run; the set-up stays outside the timed loop.
void BM_BusyCartridgeFrame(benchmark::State& state) {
  const fs::path folder =
      fs::temp_directory_path() / ("quazmir-bench-cpu-" + std::to_string(getpid()));
  fs::create_directories(folder);
  quazmir::ResetAllState();
  quazmir::SetDriveCRoot(folder.string());
  std::ifstream in(QUAZMIR_BUSY_CARTRIDGE, std::ios::binary);
  const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  // 16 header bytes, 32 KB of program and 8 KB of character data make 40976. A file that fails to
  // open leaves the image empty and is caught here too.
  if (image.size() != 16 + 0x8000 + 0x2000) {
    state.SkipWithError("cannot read the busy cartridge");
    return;
  }
  quazmir::OpenStoreFiles();
  // The program goes in at its processor address, so the reset vector at $FFFC comes from image
  // byte 16 + 0x7FFC = 32780. It must be in place before ResetProcessor.
  quazmir::WriteStore(quazmir::StoreFile::ProgramRom, 0x8000, std::span(image).subspan(16, 0x8000));
  const std::vector<uint8_t> zeros(0x4000, 0);
  quazmir::WriteStore(quazmir::StoreFile::PictureMemory, 0, zeros);
  quazmir::WriteStore(quazmir::StoreFile::WorkRam, 0, std::span(zeros).first(0x800));
  quazmir::WriteStore(quazmir::StoreFile::SpriteMemory, 0, std::span(zeros).first(0x100));
  quazmir::ResetProcessor();

  // Taken after the set-up, so the loading writes don't count towards the per-frame figures.
  const quazmir::FileCounters before = quazmir::fileCounters;
  int64_t frames = 0;
  for (auto _ : state) {
    // The target is relative, so each iteration runs passes until the frame count next rises.
    const int32_t target = quazmir::cpu.frameCount + 1;
    while (quazmir::cpu.frameCount < target) quazmir::ProcessorPass();
    ++frames;
  }
  state.counters["reads/frame"] =
      static_cast<double>(quazmir::fileCounters.reads - before.reads) / static_cast<double>(frames);
  state.counters["writes/frame"] =
      static_cast<double>(quazmir::fileCounters.writes - before.writes) /
      static_cast<double>(frames);
  quazmir::CloseStoreFiles();
  quazmir::ResetAllState();
  // With an error code, a failed removal doesn't throw.
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}
BENCHMARK(BM_BusyCartridgeFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
