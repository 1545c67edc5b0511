// The scan-out: what the display shows, decoded from the registers the
// program has written (CRTC timing and addressing, the pixel format of the
// mode, the DAC), and the picture written as a PNG file.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include "platform/files/output_files.h"
#include "platform/vga/vga_state.h"

namespace quazmir {

namespace vga {

namespace {

constexpr int kPictureWidth = kScreenWidth;
constexpr int kGraphicsHeight = kScreenHeight;
constexpr int kTextHeight = 400;
constexpr int kDotsPerClock = 8;
constexpr uint8_t kScreenOffBit = 0x20;  // sequencer clocking mode

// How far the CRTC counts and how it reaches memory, decoded once a picture.
struct ScanTiming {
  int displayLines;      // vertical display end + 1
  int lineCompare;       // the line after which scanning restarts at 0
  int linesPerScanLine;  // 2 when double scanning
  int scanLinesPerRow;   // maximum scan line + 1
  int characterClocks;   // horizontal display end + 1
  int32_t startAddress;
  int32_t rowAdvance;  // CRTC addresses from one row to the next
  enum class Addressing { Byte, Word, Doubleword } addressing;
  bool wordWrapBit15;  // word mode puts bit 15 (else 13) into bit 0
};

ScanTiming DecodeTiming() {
  const uint8_t* crtc = state.crtc;
  ScanTiming timing{};
  timing.displayLines = (crtc[0x12] | ((crtc[0x07] & 0x02) << 7) | ((crtc[0x07] & 0x40) << 3)) + 1;
  timing.lineCompare = crtc[0x18] | ((crtc[0x07] & 0x10) << 4) | ((crtc[0x09] & 0x40) << 3);
  timing.linesPerScanLine = (crtc[0x09] & 0x80) != 0 ? 2 : 1;
  timing.scanLinesPerRow = (crtc[0x09] & 0x1F) + 1;
  timing.characterClocks = crtc[0x01] + 1;
  timing.startAddress = (crtc[0x0C] << 8) | crtc[0x0D];
  timing.rowAdvance = 2 * crtc[0x13];
  if ((crtc[0x14] & 0x40) != 0) {
    timing.addressing = ScanTiming::Addressing::Doubleword;
  } else if ((crtc[0x17] & 0x40) == 0) {
    timing.addressing = ScanTiming::Addressing::Word;
  } else {
    timing.addressing = ScanTiming::Addressing::Byte;
  }
  timing.wordWrapBit15 = (crtc[0x17] & 0x20) != 0;
  return timing;
}

// The plane offset a CRTC address fetches from.
int32_t MemoryAddress(const ScanTiming& timing, int32_t address) {
  switch (timing.addressing) {
    case ScanTiming::Addressing::Doubleword:
      return ((address << 2) | ((address >> 12) & 3)) & 0xFFFF;
    case ScanTiming::Addressing::Word:
      return ((address << 1) | ((address >> (timing.wordWrapBit15 ? 15 : 13)) & 1)) & 0xFFFF;
    case ScanTiming::Addressing::Byte:
      break;
  }
  return address & 0xFFFF;
}

// One character clock's worth of dots from the byte at one plane offset, as
// DAC entries from `dots` on (`room` of them fit before the row's end).
void ScanClock(uint8_t* dots, int room, int32_t offset, int scanLine) {
  uint8_t clockDots[kDotsPerClock];
  switch (state.format) {
    case PixelFormat::PackedColour256:
      // Four pixels, one per plane, each two dots wide.
      for (int plane = 0; plane < kPlaneCount; ++plane) {
        clockDots[2 * plane] = clockDots[2 * plane + 1] = state.planes[plane][offset];
      }
      break;
    case PixelFormat::Planar16:
      for (int dot = 0; dot < kDotsPerClock; ++dot) {
        int colour = 0;
        for (int plane = 0; plane < kPlaneCount; ++plane) {
          colour |= ((state.planes[plane][offset] >> (7 - dot)) & 1) << plane;
        }
        clockDots[dot] = static_cast<uint8_t>(colour);
      }
      break;
    case PixelFormat::Text: {
      // Attribute bit 7 blinks instead of brightening the background.
      const uint8_t attribute = state.planes[1][offset];
      const uint8_t ink = attribute & 0x0F;
      const uint8_t paper = (attribute >> 4) & 0x07;
      const uint8_t row =
          scanLine < kCellHeight ? BuiltinGlyph(state.planes[0][offset])[scanLine] : 0;
      for (int dot = 0; dot < kDotsPerClock; ++dot) {
        clockDots[dot] = ((row >> (7 - dot)) & 1) ? ink : paper;
      }
      break;
    }
  }
  std::copy_n(clockDots, std::min(room, kDotsPerClock), dots);
}

// The span of CRTC addresses from a row start over `rows` rows, as plane
// offsets in byte addressing: false when it wraps past the end.
bool RowSpan(const ScanTiming& timing, int32_t start, int rows, int clocks, int32_t& end) {
  end = start + (rows - 1) * timing.rowAdvance + clocks;
  return rows <= 0 || end <= kPlaneSize;
}

void WorkOutShownSpan() {
  state.shownSpanKnown = true;
  state.shownEverywhere = true;
  state.splitEnd = 0;
  const ScanTiming timing = DecodeTiming();
  // Word and doubleword addressing spread a row over the planes; only byte
  // addressing (the program's own 320x240 pages, the 640x480 screen) is
  // narrowed down.
  if (timing.addressing != ScanTiming::Addressing::Byte) return;
  const int linesPerRow = timing.scanLinesPerRow * timing.linesPerScanLine;
  const int lines = std::min(timing.displayLines, kGraphicsHeight);
  const int clocks = std::min(timing.characterClocks, kPictureWidth / kDotsPerClock);
  const int mainLines = std::min(lines, timing.lineCompare + 1);
  const int mainRows = (mainLines + linesPerRow - 1) / linesPerRow;
  const int splitLines = lines - mainLines;
  const int splitRows = (splitLines + linesPerRow - 1) / linesPerRow;
  int32_t end = 0;
  int32_t splitEnd = 0;
  if (!RowSpan(timing, timing.startAddress, mainRows, clocks, end)) return;
  if (splitRows > 0 && !RowSpan(timing, 0, splitRows, clocks, splitEnd)) return;
  state.shownEverywhere = false;
  state.shownFirst = timing.startAddress;
  state.shownEnd = end;
  state.splitEnd = splitEnd;
}

}  // namespace

bool ShowsPlaneOffset(int32_t offset) {
  if (!state.shownSpanKnown) WorkOutShownSpan();
  return state.shownEverywhere || (offset >= state.shownFirst && offset < state.shownEnd) ||
         offset < state.splitEnd;
}

}  // namespace vga

void CaptureShownEntries(ShownEntries& picture) {
  using vga::state;
  picture.width = vga::kPictureWidth;
  picture.height = state.format == vga::PixelFormat::Text ? vga::kTextHeight : vga::kGraphicsHeight;
  picture.shownWidth = 0;
  picture.shownHeight = 0;
  // The storage is kept from one capture to the next.
  picture.entries.assign(static_cast<size_t>(picture.width) * picture.height, 0);
  if ((state.sequencer[0x01] & vga::kScreenOffBit) != 0) return;

  const vga::ScanTiming timing = vga::DecodeTiming();
  const int clocks = std::min(timing.characterClocks, picture.width / vga::kDotsPerClock);
  const int lines = std::min(timing.displayLines, picture.height);
  picture.shownWidth = std::min(picture.width, clocks * vga::kDotsPerClock);
  picture.shownHeight = std::max(lines, 0);
  const int linesPerRow = timing.scanLinesPerRow * timing.linesPerScanLine;
  // In the graphics formats every scan line of a row shows the same bytes,
  // so a line that scans the same row as the one above is a copy of it.
  const bool linesRepeat = state.format != vga::PixelFormat::Text;
  int32_t lastRowAddress = -1;
  for (int y = 0; y < lines; ++y) {
    // Past the line compare the scan starts again at address 0 (the split
    // screen), with its own row count.
    int line = y;
    int32_t start = timing.startAddress;
    if (y > timing.lineCompare) {
      line = y - timing.lineCompare - 1;
      start = 0;
    }
    const int row = line / linesPerRow;
    const int scanLine = (line % linesPerRow) / timing.linesPerScanLine;
    const int32_t rowAddress = start + row * timing.rowAdvance;
    uint8_t* dots = &picture.entries[static_cast<size_t>(y) * picture.width];
    if (linesRepeat && rowAddress == lastRowAddress) {
      std::copy_n(dots - picture.width, picture.width, dots);
      continue;
    }
    lastRowAddress = rowAddress;
    for (int clock = 0; clock < clocks; ++clock) {
      const int x = clock * vga::kDotsPerClock;
      vga::ScanClock(dots + x, picture.width - x, vga::MemoryAddress(timing, rowAddress + clock),
                     scanLine);
    }
  }
}

void ShownColours(uint8_t (&rgb)[kDacEntryCount][3]) {
  for (int entry = 0; entry < vga::kDacEntries; ++entry) {
    for (int component = 0; component < 3; ++component) {
      rgb[entry][component] = vga::WidenDacComponent(vga::state.dac[entry][component]);
    }
  }
}

ShownPicture CaptureShownPicture() {
  ShownEntries entries;
  CaptureShownEntries(entries);
  ShownPicture picture;
  picture.width = entries.width;
  picture.height = entries.height;
  picture.rgb.assign(static_cast<size_t>(picture.width) * picture.height * 3, 0);
  uint8_t colours[kDacEntryCount][3];
  ShownColours(colours);
  for (int y = 0; y < entries.shownHeight; ++y) {
    const size_t rowStart = static_cast<size_t>(y) * picture.width;
    for (int x = 0; x < entries.shownWidth; ++x) {
      std::copy_n(colours[entries.entries[rowStart + x]], 3, &picture.rgb[(rowStart + x) * 3]);
    }
  }
  return picture;
}

namespace {

void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

}  // namespace

std::vector<uint8_t> EncodePng(const ShownPicture& picture, PngEffort effort) {
  std::vector<uint8_t> out;
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgb.size() != static_cast<size_t>(picture.width) * picture.height * 3) {
    return out;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  volatile bool encoded = false;  // survives the error jump of libpng
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, &out, AppendPngBytes, FlushNothing);
    if (effort == PngEffort::Fast) {
      // A picture of few colours compresses well enough in runs, unfiltered.
      png_set_compression_level(png, 1);
      png_set_compression_strategy(png, Z_RLE);
      png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    }
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
      png_write_row(png, &picture.rgb[static_cast<size_t>(y) * picture.width * 3]);
    }
    png_write_end(png, nullptr);
    encoded = true;
  }
  png_destroy_write_struct(&png, &info);
  if (!encoded) out.clear();
  return out;
}

bool SavePng(const ShownPicture& picture, const std::string& hostPath, std::string* reason) {
  std::string why;
  const std::vector<uint8_t> png = EncodePng(picture);
  bool saved = false;
  if (png.empty()) {
    why = "there is no picture";
  } else {
    saved = WriteWholeFile(hostPath, png, why);
  }
  if (reason != nullptr) *reason = why;
  return saved;
}

}  // namespace quazmir
