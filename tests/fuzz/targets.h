// The fuzz targets: each one feeds one input of outside data to one reader
// of the program. A target sets the program up once and keeps it (files
// open, screen mode set) from input to input, putting back only what its
// reader changes, so each input runs as if it were the first. The same
// functions serve the libFuzzer programs (tests/fuzz/libfuzzer) and the
// corpus regression test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quazmir::fuzz {

// How a run ended: the reader returned normally, or the program ended on
// the way (with EndProgram's status). The digest sums up what the reader
// left behind (registers, glyphs, colours, access counts: what each target
// can see cheaply), so that a run can be compared with another of the same
// input.
struct Outcome {
  bool ended = false;
  int status = 0;
  uint64_t digest = 0;
};

// The iNES image as the file the user named.
Outcome FuzzCartridgeLoader(const uint8_t* data, size_t size);
// A BMP file drawn by DrawPicture, actual size and double size.
Outcome FuzzPicture(const uint8_t* data, size_t size);
// Both font files with the same damaged content, loaded and drawn with.
Outcome FuzzFontGlyphs(const uint8_t* data, size_t size);
// C:\QUAZMIR.DAT read by SetUpInstallation (the installation directory
// holds good fonts). Inputs that could lead outside drive C are skipped.
Outcome FuzzDataFile(const uint8_t* data, size_t size);
// A headless script, parsed and run against a program that polls the
// keyboard. Scripts that would write files are only parsed.
Outcome FuzzHeadlessScript(const uint8_t* data, size_t size);
// Program bytes at $8000 (reset and interrupt vectors $8000) run for a
// bounded number of instructions and frames.
Outcome FuzzProcessor(const uint8_t* data, size_t size);

// A save folder of an MMC1 cartridge with a battery file (see targets.cpp
// for how an input becomes its files), loaded into the running cartridge,
// which then runs on two frames.
Outcome FuzzSavedMachine(const uint8_t* data, size_t size);

constexpr int kProcessorPasses = 1500;
constexpr int kProcessorFrames = 2;
constexpr int16_t kLargestPicture = 1024;

using Target = Outcome (*)(const uint8_t* data, size_t size);
struct NamedTarget {
  std::string_view name;  // also the corpus folder name
  Target run;
};
extern const NamedTarget kTargets[7];

}  // namespace quazmir::fuzz
