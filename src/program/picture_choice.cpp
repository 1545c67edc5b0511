/*
 * Sets truePicture from the host's choice for the loaded cartridge or from the caller's flag, and
 * has the host show a hint while it is off.
 */
#include "program/picture_choice.h"

#include "machine/picture/picture_hint.h"
#include "machine/picture/true_picture.h"
#include "platform/host/host.h"
#include "program/cartridge/cartridge_key.h"

namespace quazmir {

namespace {

constexpr const char* kPictureHint = "this game draws best with the console's own picture: F9";

}  // namespace

void StartCartridgePicture() {
  const std::string hash = CartridgeHash();
  const PictureChoice choice =
      CurrentHost().CartridgeStarted(hash.empty() ? "" : CartridgeKey(hash));
  // AsItIs keeps the present value of truePicture.
  if (choice != PictureChoice::AsItIs) truePicture = choice == PictureChoice::Console;
}

std::string SwitchPicture(bool console) {
  truePicture = console;
  return console ? "the console's own picture" : "the designed picture";
}

void TellPictureHint() {
  // While truePicture is set, the test stops early and TakePictureHint is not called.
  if (!truePicture && TakePictureHint()) CurrentHost().ShowNotice(kPictureHint);
}

}  // namespace quazmir
