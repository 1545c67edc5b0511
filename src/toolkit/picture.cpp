// 16-colour BMP pictures on the 640x480 screen.
//
// Only the fields the program needs are read, and nothing is checked: any
// file is drawn as a 4-bit uncompressed bottom-up bitmap with a 40-byte
// information header. A damaged file therefore draws garbage, but never
// more than fits on the screen and never more than the file holds: every
// read is limited to the bytes the file has, and the row loops cover only
// rows and columns that can reach the screen.
#include "toolkit/picture.h"

#include <algorithm>
#include <span>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/vga/display.h"
#include "toolkit/interface_palette.h"

namespace quazmir {

namespace {

constexpr int32_t kDataOffsetField = 10;
constexpr int32_t kWidthField = 18;
constexpr int32_t kHeightField = 22;
constexpr int32_t kColourTableOffset = 54;
constexpr int kColourTableEntries = 256;  // the 1,024 bytes read

struct PictureFile {
  int16_t handle;
  int32_t length;
};

// Reads what the file holds of bytes.size() bytes at a byte offset; the
// rest reads as zero. Returns the number of bytes read.
int32_t ReadAvailable(const PictureFile& file, int32_t offset, std::span<uint8_t> bytes) {
  std::fill(bytes.begin(), bytes.end(), uint8_t{0});
  if (offset < 0 || offset >= file.length) return 0;
  const int32_t count = std::min<int32_t>(static_cast<int32_t>(bytes.size()), file.length - offset);
  if (!GetBytes(file.handle, offset + 1, bytes.first(count))) return 0;
  return count;
}

uint16_t ReadWord(const PictureFile& file, int32_t offset) {
  uint8_t bytes[2];
  ReadAvailable(file, offset, bytes);
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// Entries 0 to lastEntry, as far as the file holds their blue, green and
// red bytes; components of 0..255 become the DAC's 0..63.
void LoadColourTable(const PictureFile& file, int16_t lastEntry) {
  std::vector<uint8_t> table(kColourTableEntries * 4);
  const int32_t read = ReadAvailable(file, kColourTableOffset, table);
  const int last = std::min<int>(lastEntry, kColourTableEntries - 1);
  for (int i = 0; i <= last && 4 * i + 3 <= read; ++i) {
    const uint8_t blue = table[4 * i];
    const uint8_t green = table[4 * i + 1];
    const uint8_t red = table[4 * i + 2];
    SetPaletteColour(static_cast<int16_t>(i), red / 4, green / 4, blue / 4);
  }
}

struct PixelRows {
  int32_t dataOffset;  // byte offset of the bottom row
  int32_t rowBytes;
  int32_t rowsInFile;  // complete rows the file holds
  int height;
};

PixelRows LocateRows(const PictureFile& file, uint16_t dataOffset, int width, int height) {
  PixelRows rows{dataOffset, (((width - 1) | 7) + 1) / 2, 0, height};
  if (file.length > rows.dataOffset)
    rows.rowsInFile = (file.length - rows.dataOffset) / rows.rowBytes;
  return rows;
}

// Reads bytes first..first+bytes.size()-1 of row k (k = 0 is the bottom row).
void ReadRow(const PictureFile& file, const PixelRows& rows, int k, int first,
             std::span<uint8_t> bytes) {
  ReadAvailable(file, rows.dataOffset + k * rows.rowBytes + first, bytes);
}

// All 2r pixels of a row are drawn, the padding at its right end too.
void DrawActualSize(const PictureFile& file, const PixelRows& rows, int x, int y) {
  const int h = rows.height;
  const int kFirst = std::max(0, y + h - kScreenHeight);
  const int kLast = std::min({h - 1, y + h - 1, rows.rowsInFile - 1});
  const int jFirst = x < 0 ? -x / 2 : 0;
  const int jEnd = x < kScreenWidth ? std::min(rows.rowBytes, (kScreenWidth - 1 - x) / 2 + 1) : 0;
  if (jFirst >= jEnd) return;
  std::vector<uint8_t> bytes(jEnd - jFirst);
  for (int k = kFirst; k <= kLast; ++k) {
    ReadRow(file, rows, k, jFirst, bytes);
    const int row = y + h - 1 - k;
    for (int j = jFirst; j < jEnd; ++j) {
      const uint8_t pair = bytes[j - jFirst];
      SetPixel(x + 2 * j, row, pair >> 4);
      SetPixel(x + 2 * j + 1, row, pair & 15);
    }
  }
}

void DrawDoubleSize(const PictureFile& file, const PixelRows& rows) {
  const int h = rows.height;
  const int kFirst = std::max(0, h - kScreenHeight / 2);
  const int kLast = std::min(h - 1, rows.rowsInFile - 1);
  const int jEnd = std::min(rows.rowBytes, kScreenWidth / 4);
  std::vector<uint8_t> bytes(jEnd);
  for (int k = kFirst; k <= kLast; ++k) {
    ReadRow(file, rows, k, 0, bytes);
    const int top = 2 * (h - 1 - k);
    for (int j = 0; j < jEnd; ++j) {
      const int high = bytes[j] >> 4;
      const int low = bytes[j] & 15;
      for (int row = top; row <= top + 1; ++row) {
        SetPixel(4 * j, row, high);
        SetPixel(4 * j + 1, row, high);
        SetPixel(4 * j + 2, row, low);
        SetPixel(4 * j + 3, row, low);
      }
    }
  }
}

}  // namespace

void DrawPicture(int16_t mode, std::string_view fileName, int16_t lastEntry, int16_t x, int16_t y) {
  const int16_t handle = FreeHandle();
  if (!OpenFile(handle, fileName, FileMode::Binary)) return;
  const PictureFile file{handle, FileLength(handle)};
  if (file.length <= 0) {
    // Opening created the file when it was absent; it must not stay behind.
    CloseFile(handle);
    DeleteFile(fileName);
    RaiseError(kErrorPictureMissing);
    return;
  }

  const auto width = static_cast<int16_t>(ReadWord(file, kWidthField));
  const auto height = static_cast<int16_t>(ReadWord(file, kHeightField));
  LoadColourTable(file, lastEntry);
  const uint16_t dataOffset = ReadWord(file, kDataOffsetField);

  if (width > 0 && height > 0) {
    const PixelRows rows = LocateRows(file, dataOffset, width, height);
    if (mode == kActualSize) DrawActualSize(file, rows, x, y);
    if (mode == kDoubleSize) DrawDoubleSize(file, rows);
  }
  CloseFile(handle);
}

}  // namespace quazmir
