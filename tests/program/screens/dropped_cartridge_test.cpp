// A file dropped on the window: taken as a typed name once it has passed
// what a typed name would fail only at loading, and refused with a message
// for the front end otherwise; the program plays the dropped demo.
#include "program/screens/dropped_cartridge.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/dropped_files.h"
#include "platform/host/host.h"
#include "program/program_state.h"
#include "support/program/program_fixture.h"

namespace quazmir {
namespace {

// A host without a window that keeps the messages it is given.
class MessageHost : public VirtualHost {
 public:
  void ShowMessage(const std::string& message) override { messages.push_back(message); }
  std::vector<std::string> messages;
};

// The drops come from a short folder of their own: the field holds 60
// characters, and drive C's folder is longer.
class DroppedCartridgeTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    char name[] = "/tmp/qzd.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
  }
  void TearDown() override {
    SetHost(nullptr);
    std::filesystem::remove_all(folder_);
    ProgramTest::TearDown();
  }
  std::string HostFile(const std::string& name) { return folder_ + "/" + name; }
  void Put(const std::string& name, const test::Bytes& bytes) {
    std::filesystem::create_directories(std::filesystem::path(HostFile(name)).parent_path());
    std::ofstream(HostFile(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  std::string folder_;
};

TEST_F(DroppedCartridgeTest, RefusesWhatATypedNameWouldFailAtLoading) {
  const test::Bytes demo = test::ReadHostFile(test::RomPath("DEMO"));
  Put("G/GAME.NES", demo);
  Put("G/EMPTY.NES", {});
  Put("G/NOTES.TXT", {'h', 'e', 'l', 'l', 'o'});
  // An UxROM header claiming four banks over a file of one.
  test::Bytes cut = {'N', 'E', 'S', 0x1A, 4, 0, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  cut.resize(16 + 16384, 0xEA);
  Put("G/CUT.NES", cut);
  std::filesystem::create_directories(HostFile("G/ROMS"));
  const std::string deep = "G/" + std::string(60, 'D') + ".NES";
  Put(deep, demo);

  struct Case {
    std::string path;
    std::string message;  // "" when the drop is taken
  };
  const Case cases[] = {
      {HostFile("G/ROMS"), "ROMS is a folder, not a cartridge"},
      {HostFile("G/NOTES.TXT"), "NOTES.TXT is no cartridge: it has no iNES header"},
      {HostFile("G/EMPTY.NES"), "EMPTY.NES is no cartridge: it is empty"},
      {HostFile("G/CUT.NES"), "CUT.NES is no cartridge: its header claims more than it holds"},
      {HostFile("G/GONE.NES"), "GONE.NES is no cartridge: it cannot be read"},
      {HostFile(deep),
       "the path of " + std::string(60, 'D') + ".NES is longer than the field's 60 characters"},
      {HostFile("G/CAF\xC3\x89.NES"), "the path of CAF\xC3\x89.NES cannot be typed into the field"},
      {HostFile("G/GAME.NES"), ""},
  };
  MessageHost host;
  SetHost(&host);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.path);
    host.messages.clear();
    DropFile(row.path);
    std::string name;
    const bool taken = TakeDroppedCartridge(name);
    EXPECT_EQ(taken, row.message.empty());
    if (taken) {
      EXPECT_EQ(name, UpperTrimmed(row.path));
      EXPECT_TRUE(host.messages.empty());
    } else {
      EXPECT_EQ(host.messages, std::vector<std::string>{row.message});
    }
  }
}

// Dropped on the title screen, the demo loads as its typed name does: the
// controls screen, then the console picture after Enter.
TEST_F(DroppedCartridgeTest, ADroppedDemoPlaysAsATypedOne) {
  InstallCompanion("QUAZMIR");
  WriteDataFile("C:\\QUAZMIR");
  WriteFile("QUAZMIR/DEMO.NES", test::ReadHostFile(test::RomPath("DEMO")));
  Put("DEMO.NES", test::ReadHostFile(test::RomPath("DEMO")));
  ASSERT_EQ(Run("type DEMO.NES\nkey ENTER\n" + Shot("typed") + "stop\n"), 0) << messages_;

  Restart();
  DropFile(HostFile("DEMO.NES"));
  ASSERT_EQ(Run("polls 1\n" + Shot("dropped") + "stop\n"), 0) << messages_;
  EXPECT_EQ(cartridgeName, "DEMO.NES");
  const ShownPicture typed = Picture("typed");
  const ShownPicture dropped = Picture("dropped");
  // The controls screen, below the field where the names differ.
  EXPECT_EQ(test::Crop(dropped, 0, 320, 639, 479).rgb, test::Crop(typed, 0, 320, 639, 479).rgb);
}

}  // namespace
}  // namespace quazmir
