// The folders of saved machines. Against a link raced in: before each host call of a save or
// a load of a slot, in turn, one level of the slot's folders (saves, the
// cartridge's folder, the slot) is swapped for a link to an outside folder
// that holds a valid save of another state. Nothing outside is created,
// changed or deleted, and no load yields the outside state. A store file
// swapped for a hard link to another file goes into no save. A folder that
// is not a save is neither replaced nor emptied.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "machine/cpu/cpu_state.h"
#include "platform/files/host_calls.h"
#include "platform/headless/headless.h"
#include "platform/host/host.h"
#include "platform/host/machine_requests.h"
#include "program/main_sequence.h"
#include "program/saves/saved_machine.h"
#include "support/platform/fixture.h"

namespace quazmir {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Every entry under a folder with its kind and bytes, links not followed.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    if (entry.is_symlink()) {
      entries[name] = "link " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      entries[name] = "folder";
    } else {
      entries[name] = ReadText(entry.path());
    }
  }
  return entries;
}

// The swap the watch makes: before call number swapAt of the request, the
// level is renamed away and a link to target put in its place.
struct RaceState {
  int32_t calls = 0;
  int32_t swapAt = 0;
  fs::path level;
  fs::path target;
};
RaceState race;

void SwapBeforeCall(HostCall, const char*) {
  if (++race.calls != race.swapAt) return;
  std::error_code ignored;
  fs::rename(race.level, race.level.string() + "-real", ignored);
  fs::create_directory_symlink(race.target, race.level, ignored);
}

class SavedMachineFoldersTest : public test::QuazmirTest {
 protected:
  void SetUp() override {
    QuazmirTest::SetUp();
    InstallCompanionFiles();
    const char* home = std::getenv("HOME");
    if (home != nullptr) oldHome_ = home;
    setenv("HOME", DrivePath("home").c_str(), 1);
    const std::string script =
        "type C:\\QUAZMIR\nkey ENTER\ntype DEMO.NES\nkey ENTER\nkey F2\n"
        "polls 20\nstop\n";
    testing::internal::CaptureStderr();
    const int status = RunHeadlessScript(script, RunMainSequence, nullptr);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(status, 0);
    SetHost(&host_);
  }
  void TearDown() override {
    WatchHostCalls(nullptr);
    SetHost(nullptr);
    setenv("HOME", oldHome_.c_str(), 1);
    QuazmirTest::TearDown();
  }

  static bool Ask(MachineAction action, int32_t slot) {
    testing::internal::CaptureStderr();
    const bool asked = RequestMachine(MachineRequest{action, slot, {}});
    RunMachineRequests();
    const std::string errors = testing::internal::GetCapturedStderr();
    return asked && errors.empty();
  }

  VirtualHost host_;
  std::string oldHome_;
};

TEST_F(SavedMachineFoldersTest, ALinkRacedInForAnyLevelReachesNothingOutside) {
  const fs::path slot = SlotFolder(1, CartridgeHash());
  const fs::path cartridge = slot.parent_path();
  const fs::path saves = cartridge.parent_path();
  ASSERT_TRUE(Ask(MachineAction::Save, 1));
  const fs::path pristine = DrivePath("pristine");
  fs::copy(saves, pristine, fs::copy_options::recursive);

  // Outside, for each level, a valid save of another state where that
  // level's link would lead a slot's reader.
  const int16_t savedA = cpu.a;
  const auto otherA = static_cast<int16_t>(savedA ^ 0x55);
  const fs::path outside = DrivePath("outside");
  const fs::path outsideSaves = outside / "saves";
  const fs::path outsideCartridge = outside / "cartridge";
  const fs::path outsideSlot = outside / "slot";
  for (const fs::path& save :
       {outsideSaves / cartridge.filename() / "slot1", outsideCartridge / "slot1", outsideSlot}) {
    fs::create_directories(save.parent_path());
    fs::copy(slot, save);
    std::string text = ReadText(save / kMachineTextName);
    const size_t start = text.find("\ncpu.a ") + 1;
    text.replace(start, text.find('\n', start) - start, "cpu.a " + std::to_string(otherA));
    WriteText(save / kMachineTextName, text);
  }
  WriteText(outsideSlot / "notes.txt", "the user's own");
  const auto before = Snapshot(outside);

  struct Level {
    fs::path path;
    fs::path target;
  };
  const Level levels[] = {
      {saves, outsideSaves}, {cartridge, outsideCartridge}, {slot, outsideSlot}};
  int32_t races = 0;
  for (const MachineAction action : {MachineAction::Save, MachineAction::Load}) {
    for (const Level& level : levels) {
      bool swapped = true;
      for (int32_t at = 1; swapped; ++at) {
        SCOPED_TRACE(level.path.filename().string() + " before call " + std::to_string(at) +
                     (action == MachineAction::Save ? " of a save" : " of a load"));
        fs::remove_all(saves);
        fs::copy(pristine, saves, fs::copy_options::recursive);
        cpu.a = savedA;
        race = RaceState{0, at, level.path, level.target};
        WatchHostCalls(SwapBeforeCall);
        Ask(action, 1);
        WatchHostCalls(nullptr);
        swapped = race.calls >= at;
        races += swapped ? 1 : 0;
        EXPECT_EQ(Snapshot(outside), before);
        EXPECT_NE(cpu.a, otherA);
        ASSERT_LT(at, 500) << "the request never ended";
      }
    }
  }
  EXPECT_GT(races, 60);  // every call of every request was raced
}

// The store file's name swapped for a hard link to a secret file while the
// game runs: the save copies what the open file holds, and a load writes
// through it, never into the secret.
TEST_F(SavedMachineFoldersTest, AStoreFileSwappedForAHardLinkGoesIntoNoSave) {
  const fs::path ram = DrivePath("QUAZMIR") / "NES-RAM.tmp";
  const std::string running = ReadText(ram);
  const std::string secret(running.size(), 'S');
  WriteText(DrivePath("secret"), secret);
  fs::remove(ram);
  fs::create_hard_link(DrivePath("secret"), ram);
  ASSERT_TRUE(Ask(MachineAction::Save, 1));
  const fs::path slot = SlotFolder(1, CartridgeHash());
  EXPECT_EQ(ReadText(slot / "NES-RAM.tmp"), running);
  ASSERT_TRUE(Ask(MachineAction::Load, 1));
  EXPECT_EQ(ReadText(DrivePath("secret")), secret);
}

// A folder of the user's at DIR is refused and keeps every file; a save
// there is replaced, and a leftover DIR.new of a save's names goes.
TEST_F(SavedMachineFoldersTest, AFolderThatIsNotASaveIsLeftAsItIs) {
  std::string reason;
  fs::create_directory(DrivePath("notes"));
  WriteText(DrivePath("notes") / "notes.txt", "the user's own");
  EXPECT_FALSE(SaveMachine(DrivePath("notes").string(), reason));
  EXPECT_EQ(reason, "notes is not a saved machine");
  EXPECT_EQ(ReadText(DrivePath("notes") / "notes.txt"), "the user's own");

  const fs::path save = DrivePath("save");
  ASSERT_TRUE(SaveMachine(save.string(), reason)) << reason;
  fs::copy(save, DrivePath("save.new"));
  ASSERT_TRUE(SaveMachine(save.string(), reason)) << reason;
  EXPECT_FALSE(fs::exists(DrivePath("save.new")));
  EXPECT_TRUE(fs::is_regular_file(save / kMachineTextName));

  fs::create_directory(DrivePath("save.new"));
  WriteText(DrivePath("save.new") / "notes.txt", "the user's own");
  EXPECT_FALSE(SaveMachine(save.string(), reason));
  EXPECT_EQ(reason, "save.new is in the way: it holds notes.txt");
  EXPECT_EQ(ReadText(DrivePath("save.new") / "notes.txt"), "the user's own");
  EXPECT_TRUE(fs::is_regular_file(save / kMachineTextName));
}

}  // namespace
}  // namespace quazmir
