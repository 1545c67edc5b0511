// The cost of the one access every emulated memory byte costs. The floor
// of the benchmark table: a one-byte pread and pwrite on a file opened with
// the memory store's own flags (no access times among them), nothing of
// the program's in between (BM_FloorRead, BM_FloorWrite). Beside it the
// naive floor, the same on a file opened with a plain open(O_RDWR)
// (BM_RawRead, BM_RawWrite), and the same accesses through the platform's
// file services on a store-like scratch file (GetBytesOrZero, PutBytes),
// which shows what the wrappers add.
//
//   bench_file_access [--folder=DIR] [Google Benchmark flags]
//
// The files go to DIR (default: the system's temporary folder), so the
// floor is measured on the file system the runs use.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/host_calls.h"

namespace {

namespace fs = std::filesystem;

constexpr int16_t kHandle = 11;
constexpr int32_t kFileSize = 32768;  // as large as the program-ROM file

fs::path benchFolder = fs::temp_directory_path();

std::vector<uint8_t> FillBytes() {
  std::vector<uint8_t> fill(kFileSize);
  for (int32_t i = 0; i < kFileSize; ++i) fill[i] = static_cast<uint8_t>(i * 7);
  return fill;
}

fs::path OwnFolder(std::string_view kind) {
  fs::path folder =
      benchFolder / ("quazmir-bench-" + std::string(kind) + "-" + std::to_string(getpid()));
  fs::create_directories(folder);
  return folder;
}

// A file of its own, created and filled, then opened with `flags`: a plain
// open(O_RDWR) by default.
class RawFile {
 public:
  explicit RawFile(int flags = O_RDWR) : folder_(OwnFolder("raw")) {
    const std::string path = (folder_ / "RAW.TMP").string();
    const int made = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const std::vector<uint8_t> fill = FillBytes();
    const bool filled = made >= 0 && pwrite(made, fill.data(), fill.size(), 0) == kFileSize;
    if (made >= 0) close(made);
    if (filled) fd_ = open(path.c_str(), flags);
    // As the store does where the kernel refuses to leave out access times.
    if (fd_ < 0 && filled && errno == EPERM)
      fd_ = open(path.c_str(), flags & ~quazmir::kNoAccessTimes);
  }
  ~RawFile() {
    if (fd_ >= 0) close(fd_);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  int fd() const { return fd_; }

 private:
  fs::path folder_;
  int fd_ = -1;
};

// A scratch file in a drive C of its own, opened and filled as the memory
// store opens and fills its files.
class ScratchFile {
 public:
  ScratchFile() : folder_(OwnFolder("store")) {
    quazmir::ResetFiles();
    quazmir::SetDriveCRoot(folder_.string());
    quazmir::OpenScratchFile(kHandle, "BENCH.TMP");
    quazmir::PutBytes(kHandle, 1, FillBytes());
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

// One-byte reads on a file opened with `flags`.
void ReadRaw(benchmark::State& state, int flags) {
  RawFile file(flags);
  if (file.fd() < 0) {
    state.SkipWithError("cannot create the raw file");
    return;
  }
  uint8_t byte = 0;
  int32_t position = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pread(file.fd(), &byte, 1, position - 1));
    benchmark::DoNotOptimize(byte);
    position = NextPosition(position);
  }
}

void WriteRaw(benchmark::State& state, int flags) {
  RawFile file(flags);
  if (file.fd() < 0) {
    state.SkipWithError("cannot create the raw file");
    return;
  }
  uint8_t byte = 0;
  int32_t position = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pwrite(file.fd(), &byte, 1, position - 1));
    ++byte;
    position = NextPosition(position);
  }
}

constexpr int kStoreFlags = quazmir::kScratchOpenFlags | quazmir::kNoAccessTimes;

void BM_RawRead(benchmark::State& state) { ReadRaw(state, O_RDWR); }
BENCHMARK(BM_RawRead);
void BM_RawWrite(benchmark::State& state) { WriteRaw(state, O_RDWR); }
BENCHMARK(BM_RawWrite);
void BM_FloorRead(benchmark::State& state) { ReadRaw(state, kStoreFlags); }
BENCHMARK(BM_FloorRead);
void BM_FloorWrite(benchmark::State& state) { WriteRaw(state, kStoreFlags); }
BENCHMARK(BM_FloorWrite);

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

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with("--folder=")) {
      benchFolder = argument.substr(9);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
