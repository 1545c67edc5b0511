// The cost of the one access every emulated memory byte costs: a one-byte
// positioned read (GetBytesOrZero) and a one-byte positioned write
// (PutBytes) on a scratch file, through the platform's file services.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/dos_files.h"

namespace {

namespace fs = std::filesystem;

constexpr int16_t kHandle = 11;
constexpr int32_t kFileSize = 32768;  // as large as the program-ROM file

// A scratch file in a drive C of its own, filled like a store file.
class ScratchFile {
 public:
  ScratchFile()
      : folder_(fs::temp_directory_path() / ("quazmir-bench-" + std::to_string(getpid()))) {
    fs::create_directories(folder_);
    quazmir::ResetFiles();
    quazmir::SetDriveCRoot(folder_.string());
    quazmir::OpenFile(kHandle, "BENCH.TMP", quazmir::FileMode::Binary);
    std::vector<uint8_t> fill(kFileSize);
    for (int32_t i = 0; i < kFileSize; ++i) fill[i] = static_cast<uint8_t>(i * 7);
    quazmir::PutBytes(kHandle, 1, fill);
  }
  ~ScratchFile() {
    quazmir::CloseFile(kHandle);
    quazmir::ResetFiles();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

 private:
  fs::path folder_;
};

// Positions walk through the file with a stride, as an emulated program
// walks through memory, so the reads do not all hit one cache line.
int32_t NextPosition(int32_t position) { return (position + 613) % kFileSize + 1; }

void BM_PositionedRead(benchmark::State& state) {
  ScratchFile file;
  uint8_t byte = 0;
  int32_t position = 1;
  for (auto _ : state) {
    quazmir::GetBytesOrZero(kHandle, position, std::span<uint8_t>(&byte, 1));
    benchmark::DoNotOptimize(byte);
    position = NextPosition(position);
  }
}
BENCHMARK(BM_PositionedRead);

void BM_PositionedWrite(benchmark::State& state) {
  ScratchFile file;
  uint8_t byte = 0;
  int32_t position = 1;
  for (auto _ : state) {
    quazmir::PutBytes(kHandle, position, std::span<const uint8_t>(&byte, 1));
    ++byte;
    position = NextPosition(position);
  }
}
BENCHMARK(BM_PositionedWrite);

// The instruction fetch reads three bytes at once.
void BM_PositionedRead3(benchmark::State& state) {
  ScratchFile file;
  uint8_t bytes[3] = {};
  int32_t position = 1;
  for (auto _ : state) {
    quazmir::GetBytesOrZero(kHandle, position, std::span<uint8_t>(bytes, 3));
    benchmark::DoNotOptimize(bytes);
    position = NextPosition(position);
  }
}
BENCHMARK(BM_PositionedRead3);

}  // namespace

BENCHMARK_MAIN();
