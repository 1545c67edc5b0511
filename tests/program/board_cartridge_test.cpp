// Tests machine/board/ on whole cartridges, through the program run headless.
// Our board test cartridges (tests/roms/mmc1_banks.s and the others) run to
// their end; what each found is in its work RAM, and for a battery-backed
// cartridge in the NAME.SAV beside it, which outlives the run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/files/file_faults.h"
#include "support/program/program_fixture.h"

namespace quazmir::test {
namespace {

namespace fs = std::filesystem;

constexpr int kWorkRam = 8192;
constexpr int kChecks = 0x10;  // work RAM offsets the cartridge writes
constexpr int kResults = 0x11;
constexpr int kDone = 0x40;

class BoardCartridgeTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    InstallCompanion("QUAZMIR");
    WriteDataFile("C:\\QUAZMIR");
  }

  void Insert(const std::string& rom, const std::string& name) {
    fs::copy_file(RomPath(rom), DrivePath("QUAZMIR/" + name));
  }

  // Starts the cartridge on the console picture, runs it `polls` frames,
  // takes a screenshot and ends by the given keys (or `stop`, the power cut).
  int Play(const std::string& name, int polls, const std::string& end) {
    return Run("type " + name + "\nkey ENTER\nkey F2\npolls " + std::to_string(polls) + "\n" +
               Shot("scene") + end);
  }

  // The MMC1 cartridge's own record of its run, from its work RAM.
  static void ExpectEveryCheckPassed(const Bytes& workRam) {
    ASSERT_EQ(workRam.size(), static_cast<size_t>(kWorkRam));
    for (int bank = 0; bank < 15; ++bank) EXPECT_EQ(workRam[bank], 0xA0 + bank) << bank;
    EXPECT_EQ(workRam[kChecks], 23);
    for (int check = 0; check < workRam[kChecks]; ++check)
      EXPECT_EQ(workRam[kResults + check], 1) << "check " << check;
    EXPECT_EQ(workRam[kDone], 1);
  }
};

// Every bank of 256 KB is switched in and run; the battery file holds the
// work RAM after the power is cut and after Esc alike.
TEST_F(BoardCartridgeTest, Mmc1CartridgeRunsThroughEveryBankIntoItsBatteryFile) {
  for (const std::string end : {"stop\n", "key ESC\nkey SPACE\n"}) {
    SCOPED_TRACE(end);
    Insert("mmc1_banks", "MMC1.NES");
    EXPECT_EQ(Play("MMC1.NES", 20, end), 0) << messages_;
    ExpectEveryCheckPassed(ReadFile("QUAZMIR/MMC1.SAV"));
    if (end == "stop\n") {
      EXPECT_TRUE(MatchesGolden(Picture("scene"), "board_mmc1"));
    }
    Restart();
    fs::remove(DrivePath("QUAZMIR/MMC1.NES"));
    fs::remove(DrivePath("QUAZMIR/MMC1.SAV"));
  }
}

// A battery file already there is the work RAM as the game left it.
TEST_F(BoardCartridgeTest, BatteryFileIsReadBackOnTheNextStart) {
  Insert("mmc1_banks", "MMC1.NES");
  Bytes saved(kWorkRam, 0);
  saved[0x1000] = 0x77;
  WriteFile("QUAZMIR/MMC1.SAV", saved);
  EXPECT_EQ(Play("MMC1.NES", 20, "stop\n"), 0) << messages_;
  const Bytes after = ReadFile("QUAZMIR/MMC1.SAV");
  ExpectEveryCheckPassed(after);
  EXPECT_EQ(after[0x1000], 0x77);
}

// A link at the battery file's name is never followed: the name gets a
// file of its own, and what the link led to stays as it was.
TEST_F(BoardCartridgeTest, LinkAtTheBatteryFileNameIsNotFollowed) {
  Insert("mmc1_banks", "MMC1.NES");
  const Bytes target(kWorkRam, 0x11);
  WriteFile("ELSEWHERE.BIN", target);
  fs::create_symlink(DrivePath("ELSEWHERE.BIN"), DrivePath("QUAZMIR/MMC1.SAV"));
  EXPECT_EQ(Play("MMC1.NES", 20, "stop\n"), 0) << messages_;
  EXPECT_EQ(ReadFile("ELSEWHERE.BIN"), target);
  EXPECT_FALSE(fs::is_symlink(DrivePath("QUAZMIR/MMC1.SAV")));
  ExpectEveryCheckPassed(ReadFile("QUAZMIR/MMC1.SAV"));
}

// A battery file of another size, a read-only one, and one whose folder
// refuses it are left as they are: the game plays with its work RAM in
// NES-RAM.tmp, and one line says so.
TEST_F(BoardCartridgeTest, BatteryFileThatCannotServeIsLeftAlone) {
  struct Case {
    const char* name;
    int size;  // -1: no file
    bool readOnly;
    bool folderRefuses;
    const char* line;
  };
  const Case cases[] = {
      {"WrongSize", 100, false, false,
       "C:\\QUAZMIR\\MMC1.SAV holds 100 bytes, not 8192, so it is left alone"},
      {"ReadOnlyFile", kWorkRam, true, false,
       "QUAZMIR cannot write C:\\QUAZMIR\\MMC1.SAV: it is a read-only file (error 58"},
      {"ReadOnlyFolder", -1, false, true,
       "QUAZMIR cannot write C:\\QUAZMIR\\MMC1.SAV: access denied or read-only medium"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Insert("mmc1_banks", "MMC1.NES");
    const Bytes before(c.size < 0 ? 0 : static_cast<size_t>(c.size), 0x11);
    if (c.size >= 0) WriteFile("QUAZMIR/MMC1.SAV", before);
    if (c.readOnly) fs::permissions(DrivePath("QUAZMIR/MMC1.SAV"), fs::perms::owner_read);
    // The superuser writes in a read-only folder: the host's answer to the
    // file's creation there stands in for it.
    if (c.folderRefuses) ArmHostError({HostCall::Open, 1, EROFS, "MMC1.SAV"});
    testing::internal::CaptureStderr();
    EXPECT_EQ(Play("MMC1.NES", 20, "key ESC\nkey SPACE\n"), 0) << messages_;
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find(c.line), std::string::npos) << error;
    EXPECT_NE(error.find("; the work RAM is kept in NES-RAM.tmp for this run\n"),
              std::string::npos);
    EXPECT_EQ(fs::exists(DrivePath("QUAZMIR/MMC1.SAV")), c.size >= 0);
    if (c.size >= 0) {
      EXPECT_EQ(ReadFile("QUAZMIR/MMC1.SAV"), before);
    }
    // The game ran all the same.
    EXPECT_TRUE(MatchesGolden(Picture("scene"), "board_mmc1"));
    Restart();
    if (c.readOnly) fs::permissions(DrivePath("QUAZMIR/MMC1.SAV"), fs::perms::owner_all);
    fs::remove(DrivePath("QUAZMIR/MMC1.NES"));
    fs::remove(DrivePath("QUAZMIR/MMC1.SAV"));
  }
}

// The boards of one register: every program and character bank each
// cartridge switches in reads as that bank, and the picture is each
// board's own scene. The results are in the console's work RAM, read from
// NES-RAM.tmp after the power cut.
TEST_F(BoardCartridgeTest, EveryBoardReadsTheBanksItSwitchesIn) {
  struct Case {
    const char* rom;
    int checks;
  };
  const Case cases[] = {
      {"uxrom_banks", 9}, {"cnrom_banks", 5}, {"axrom_banks", 7}, {"bnrom_banks", 5},
      {"gxrom_banks", 8}, {"mmc1_pages", 16}, {"mmc1_serial", 6}, {"axrom_512k", 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rom);
    Insert(c.rom, "BOARD.NES");
    EXPECT_EQ(Play("BOARD.NES", 20, "stop\n"), 0) << messages_;
    const Bytes ram = ReadFile("QUAZMIR/NES-RAM.tmp");
    ASSERT_GE(ram.size(), 2048u);
    EXPECT_EQ(ram[kChecks], c.checks);
    for (int check = 0; check < c.checks; ++check)
      EXPECT_EQ(ram[kResults + check], 1) << "check " << check;
    EXPECT_EQ(ram[kDone], 1);
    EXPECT_TRUE(MatchesGolden(Picture("scene"), std::string("board_") + c.rom));
    Restart();
    for (const auto& entry : fs::directory_iterator(DrivePath("QUAZMIR"))) {
      const std::string name = entry.path().filename().string();
      if (name == "BOARD.NES" || name.ends_with(".tmp") || name == "scene.png") fs::remove(entry);
    }
  }
}

}  // namespace
}  // namespace quazmir::test
