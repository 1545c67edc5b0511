/*
 * Checks how the choice between the console's own picture and the designed one is made, held in
 * the flag truePicture, which is true for the console's own. Tests first play a cartridge through
 * the whole program with Play, then attach a recording host and call the picture functions
 * directly on the state left behind. The flag is set by the host's answer at a cartridge's start
 * or by a queued request, and it decides whether the hint is told.
 */
#include "program/picture_choice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "machine/picture/picture_hint.h"
#include "machine/picture/true_picture.h"
#include "platform/host/host.h"
#include "platform/host/machine_requests.h"
#include "program/saves/saved_machine.h"
#include "support/program/program_fixture.h"

namespace quazmir {
namespace {

namespace fs = std::filesystem;

// A front end whose settings give a picture, and which keeps what it is
// told and shown.
class ChoosingHost : public VirtualHost {
 public:
  PictureChoice CartridgeStarted(const std::string& cartridgeKey) override {
    startedKey = cartridgeKey;
    return choice;
  }
  void ShowMessage(const std::string& message) override { shown = message; }
  // Appended, not replaced as in ShowMessage, so a notice given twice shows up as two lines.
  void ShowNotice(const std::string& notice) override { notices += notice + "\n"; }
  PictureChoice choice = PictureChoice::AsItIs;
  std::string startedKey;
  std::string shown;
  std::string notices;
};

class PictureChoiceTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    InstallCompanionFiles();
    fs::copy_file(test::RomPath("true_picture_scenes"), DrivePath("QUAZMIR/TALL.NES"));
  }
  // Plays the cartridge for a second from a first start, then leaves the
  // machine as it stands.
  void Play(const std::string& name) {
    Restart();
    // Without a data file the program asks for its directory, which the script's first typed line
    // answers; with one left from an earlier Play, that line would land in the cartridge field.
    fs::remove(DrivePath("QUAZMIR.DAT"));
    ASSERT_EQ(Run("type C:\\QUAZMIR\nkey ENTER\ntype " + name + "\nkey ENTER\nkey F2\npolls 60\n" +
                  "stop\n"),
              0)
        << messages_;
  }
};

TEST_F(PictureChoiceTest, TheFrontEndChoosesTheStartingPictureByTheCartridgesKey) {
  Play("DEMO.NES");
  ChoosingHost host;
  SetHost(&host);
  const struct {
    PictureChoice choice;
    bool before;
    bool after;
  } cases[] = {
      {PictureChoice::Console, false, true},
      {PictureChoice::Designed, true, false},
      {PictureChoice::AsItIs, true, true},
      {PictureChoice::AsItIs, false, false},
  };
  // AsItIs is tried from both values, since one alone could not tell keeping the flag from setting
  // it.
  for (const auto& c : cases) {
    truePicture = c.before;
    host.choice = c.choice;
    StartCartridgePicture();
    EXPECT_EQ(truePicture, c.after) << static_cast<int>(c.choice) << " from " << c.before;
  }
  EXPECT_EQ(host.startedKey, "DEMO.NES-" + CartridgeHash().substr(0, 8));
  // The host is a local of this test, so it is detached before it goes out of scope.
  SetHost(nullptr);
}

TEST_F(PictureChoiceTest, ARequestSwitchesThePictureBetweenFrames) {
  Play("DEMO.NES");
  ChoosingHost host;
  SetHost(&host);
  ASSERT_TRUE(RequestMachine(MachineRequest{MachineAction::ConsolePicture, 0, {}}));
  EXPECT_FALSE(truePicture);  // only at the frame's end
  RunMachineRequests();
  EXPECT_TRUE(truePicture);
  EXPECT_EQ(host.shown, "the console's own picture");
  ASSERT_TRUE(RequestMachine(MachineRequest{MachineAction::DesignedPicture, 0, {}}));
  RunMachineRequests();
  EXPECT_FALSE(truePicture);
  EXPECT_EQ(host.shown, "the designed picture");
  SetHost(nullptr);
}

TEST_F(PictureChoiceTest, TheHintComesOnceForTallSpritesAndNotForTheDemo) {
  Play("DEMO.NES");
  EXPECT_FALSE(pictureHint.noticed);
  Play("TALL.NES");
  EXPECT_TRUE(pictureHint.noticed);
  EXPECT_TRUE(pictureHint.told);  // at the first frame's end

  ChoosingHost host;
  SetHost(&host);
  // Play has already used up the hint, so it is armed again here. The call made with truePicture
  // set must not use it up, or the later one would stay silent.
  pictureHint.told = false;
  truePicture = true;
  TellPictureHint();
  EXPECT_EQ(host.notices, "");  // the console's own picture shows it already
  truePicture = false;
  TellPictureHint();
  TellPictureHint();
  EXPECT_EQ(host.notices, "this game draws best with the console's own picture: F9\n");
  SetHost(nullptr);
}

}  // namespace
}  // namespace quazmir
