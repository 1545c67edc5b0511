// The window host's screenshots: F12 saves the shown picture as a PNG file
// in the data folder's screenshots folder.
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/output_files.h"
#include "platform/host/host_folders.h"
#include "platform/vga/shown_frame.h"
#include "window/window.h"
#include "window/window_host.h"

namespace quazmir {

namespace {

// The screenshots' folder, inside the data folder.
constexpr const char* kScreenshotFolderName = "screenshots";

}  // namespace

// Saves the shown picture as the first free quazmir-NNNN.png, prints its
// path and shows it in the title for a moment; a picture that cannot be
// written whole leaves nothing, and the reason shows the same way, on
// standard error and in the title.
void WindowHost::SaveScreenshot() {
  const std::string folder = ScreenshotFolder();
  std::string reason;
  // The folder is made and opened below the data folder, never through a
  // link: one planted there is refused, not written into.
  const OwnFolder shots = OpenFolderBelow(DataFolder(), kScreenshotFolderName, true, reason);
  const std::vector<uint8_t> png =
      shots.valid() ? EncodePng(CaptureShownPicture()) : std::vector<uint8_t>();
  if (shots.valid() && png.empty()) reason = "there is no picture";
  const std::string path = png.empty()
                               ? std::string()
                               : WriteNumberedFile(shots, folder, "quazmir-", ".png", png, reason);
  if (path.empty()) {
    std::cerr << "quazmir: cannot save a screenshot in " << folder << ": " << reason << std::endl;
    ShowTimedMessage("QUAZMIR cannot save a screenshot in " + folder + ": " + reason);
  } else {
    std::cout << path << std::endl;
    ShowTimedMessage(path);
  }
}

std::string ScreenshotFolder() { return DataFolder() + "/" + kScreenshotFolderName; }

}  // namespace quazmir
