/*
 * Reads and writes 8-bit RGB pictures through libpng's simplified API and compares a drawn picture
 * with its stored reference. MatchesGolden goes on to the pixels only when the reference exists,
 * loads and has the same size. A missing reference is written from the picture itself, so the next
 * run compares against that.
 */
#include "support/platform/golden.h"

#include <png.h>

#include <cstring>
#include <filesystem>

namespace quazmir::test {

bool LoadPng(const std::string& path, ShownPicture& picture) {
  png_image image;
  // libpng wants the structure zeroed and its version set before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // The format is set after the header is read and before the buffer is sized, because
  // PNG_IMAGE_SIZE depends on it: three bytes a pixel here.
  image.format = PNG_FORMAT_RGB;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  return true;
}

bool WritePng(const std::string& path, const ShownPicture& picture) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr) != 0;
}

Rgb PixelAt(const ShownPicture& picture, int x, int y) {
  // Rows follow each other without padding: in a 640-wide picture (2, 1) starts at byte 1926. The
  // caller keeps x and y inside the picture.
  const size_t at = (static_cast<size_t>(y) * picture.width + x) * 3;
  return {picture.rgb[at], picture.rgb[at + 1], picture.rgb[at + 2]};
}

::testing::AssertionResult MatchesGolden(const ShownPicture& picture, const std::string& name) {
  const std::string reference = std::string(QUAZMIR_GOLDEN_DIR) + "/" + name + ".png";
  const std::string actual = std::string(QUAZMIR_GOLDEN_DIR) + "/" + name + "-ACTUAL.png";
  ShownPicture expected;
  if (!std::filesystem::exists(reference)) {
    WritePng(reference, picture);
    return ::testing::AssertionFailure()
           << "no golden image " << reference << "; written now, check it";
  }
  if (!LoadPng(reference, expected)) {
    return ::testing::AssertionFailure() << "cannot read " << reference;
  }
  // Sizes must agree first, since the loops index both pictures with the same coordinates.
  if (expected.width != picture.width || expected.height != picture.height) {
    WritePng(actual, picture);
    return ::testing::AssertionFailure()
           << name << ": size " << picture.width << "x" << picture.height << ", expected "
           << expected.width << "x" << expected.height;
  }
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const Rgb got = PixelAt(picture, x, y);
      const Rgb want = PixelAt(expected, x, y);
      if (!(got == want)) {
        WritePng(actual, picture);
        return ::testing::AssertionFailure()
               << name << ": first difference at (" << x << ", " << y << "): got " << got.r << ","
               << got.g << "," << got.b << ", expected " << want.r << "," << want.g << "," << want.b
               << "; see " << actual;
      }
    }
  }
  // Clears what an earlier failed run left; removing a missing file is no error.
  std::filesystem::remove(actual);
  return ::testing::AssertionSuccess();
}

}  // namespace quazmir::test
