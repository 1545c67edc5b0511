// Saved machines on the whole program, headless: a save loaded in a new run
// goes on exactly as the saving run did (picture, store files, sound);
// damaged saves are refused with their reason and change nothing; a save
// stopped at any step leaves the old folder or the new one, whole; the
// console's reset restarts the demo as a fresh start does.
#include "program/saves/saved_machine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "machine/clock/clock_state.h"
#include "machine/cpu/cpu_state.h"
#include "machine/machine_state.h"
#include "machine/picture/ppu_state.h"
#include "machine/picture/true_picture.h"
#include "machine/sound/sound_unit.h"
#include "machine/store/memory_store.h"
#include "platform/files/dos_files.h"
#include "platform/files/whole_folders.h"
#include "platform/headless/headless.h"
#include "platform/host/host.h"
#include "platform/host/machine_requests.h"
#include "program/main_sequence.h"
#include "program/run/wait_loop.h"
#include "support/platform/fixture.h"

namespace quazmir {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

constexpr const char* kStoreNames[] = {"PRGROM.tmp", "PPU-MEM.tmp", "NES-RAM.tmp", "SPR-RAM.tmp"};

Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string ReadText(const fs::path& path) {
  const Bytes bytes = ReadAll(path);
  return std::string(bytes.begin(), bytes.end());
}

// What a run leaves: the store files, the machine record and the files the
// script wrote.
struct RunEnd {
  int status;
  std::string messages;
  std::string errors;
  std::vector<Bytes> store;
  MachineRecord record;
};

// The fields in which two records differ, but for the clock reading of
// the frame's start, which is the host's time and not the console's.
std::string DifferentFields(const MachineRecord& one, const MachineRecord& other) {
  std::string names;
  size_t at = 0;
  for (const MachineField& field : MachineFields()) {
    const auto size = static_cast<size_t>(FieldBytes(field));
    if (field.name != "cpu.frameStartTime" &&
        !std::equal(one.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    one.bytes.begin() + static_cast<std::ptrdiff_t>(at + size),
                    other.bytes.begin() + static_cast<std::ptrdiff_t>(at))) {
      names += field.name + " ";
    }
    at += size;
  }
  return names;
}

// A thrown stop in the middle of a save: nothing after it runs, as after a
// kill.
struct Killed {};

// Each damage to a good save, and the words that say what is wrong.
struct Damage {
  const char* name;
  std::function<void(const fs::path& save)> apply;
  const char* reason;
};

class SavedMachineTest : public test::QuazmirTest {
 protected:
  void SetUp() override {
    QuazmirTest::SetUp();
    InstallCompanionFiles();
    fs::copy_file(test::RomPath("sound_pitch"), DrivePath("QUAZMIR/SOUND.NES"));
  }

  static std::string ToCartridge(const std::string& name) {
    return "type C:\\QUAZMIR\nkey ENTER\ntype " + name + "\nkey ENTER\nkey F2\n";
  }
  std::string Folder(const std::string& name) const { return DrivePath(name).string(); }

  // One run from a fresh start: every module-wide record reset, and the set-up
  // asked for again.
  RunEnd Run(const std::string& script, bool console = false, bool picture = false) {
    test::ResetTestState();
    trueConsole = console;
    truePicture = console || picture;
    SetDriveCRoot(driveC_.string());
    fs::remove(DrivePath("QUAZMIR.DAT"));
    RunEnd end{};
    testing::internal::CaptureStderr();
    end.status = RunHeadlessScript(script, RunMainSequence, &end.messages);
    end.errors = testing::internal::GetCapturedStderr();
    for (const char* name : kStoreNames) end.store.push_back(ReadAll(DrivePath("QUAZMIR") / name));
    end.record = CopyMachineOut();
    return end;
  }

  void ExpectEachRefused(const std::string& cartridge, std::span<const Damage> damages,
                         const std::function<void()>& beforeRun);

  // A good save of the demo at frame 30 in the folder name.
  void SaveDemo(const std::string& name) {
    const RunEnd end =
        Run(ToCartridge("DEMO.NES") + "polls 30\nsave " + Folder(name) + "\npolls 1\nstop\n");
    ASSERT_EQ(end.status, 0) << end.messages << end.errors;
  }
};

// Saved at one frame and run on 100 frames, and loaded in a new run and run
// on as many: the same picture, store files, fields and sound.
void ExpectSameContinuation(const std::function<RunEnd(std::string)>& run,
                            const std::string& cartridge, const std::string& save,
                            const fs::path& folder) {
  const std::string after = "audio " + (folder / "after.wav").string() + "\npolls 100\n";
  const RunEnd saving = run(cartridge + "polls 100\nsave " + save + "\n" + "polls 1\n" + after +
                            "screenshot " + (folder / "saving.png").string() + "\nstop\n");
  ASSERT_EQ(saving.status, 0) << saving.messages << saving.errors;
  const Bytes savingSound = ReadAll(folder / "after.wav");
  const RunEnd loading = run(cartridge + "polls 7\nload " + save + "\n" + "polls 1\n" + after +
                             "screenshot " + (folder / "loading.png").string() + "\nstop\n");
  ASSERT_EQ(loading.status, 0) << loading.messages << loading.errors;
  EXPECT_EQ(loading.errors, "");
  EXPECT_EQ(ReadAll(folder / "loading.png"), ReadAll(folder / "saving.png"));
  EXPECT_EQ(ReadAll(folder / "after.wav"), savingSound);
  EXPECT_GT(savingSound.size(), 44u + 2 * 90 * 800);
  for (size_t k = 0; k < loading.store.size(); ++k) {
    EXPECT_EQ(loading.store[k], saving.store[k]) << kStoreNames[k];
  }
  EXPECT_EQ(DifferentFields(loading.record, saving.record), "");
}

TEST_F(SavedMachineTest, ALoadedSaveRunsOnAsTheSavingRunDid) {
  const auto run = [this](const std::string& script) { return Run(script); };
  ExpectSameContinuation(run, ToCartridge("DEMO.NES"), Folder("demo-save"), driveC_);
  ExpectSameContinuation(run, ToCartridge("SOUND.NES"), Folder("sound-save"), driveC_);
  const Bytes sound = ReadAll(DrivePath("after.wav"));
  EXPECT_TRUE(std::any_of(sound.begin() + 44, sound.end(), [](uint8_t b) { return b != 0; }))
      << "the sound cartridge plays after the load";
}

// The MMC1 cartridge, whose work RAM is its battery file: the loading run
// starts with another .SAV, and the load puts frame 100's back, so both
// runs end with the same .SAV too.
TEST_F(SavedMachineTest, ALoadedSaveOfABatteryCartridgeRunsOnAsTheSavingRunDid) {
  fs::copy_file(test::RomPath("mmc1_banks"), DrivePath("QUAZMIR/MMC1.NES"));
  const fs::path battery = DrivePath("QUAZMIR/MMC1.SAV");
  std::vector<Bytes> batteries;
  const auto run = [&](const std::string& script) {
    RunEnd end = Run(script);
    batteries.push_back(ReadAll(battery));
    // The next run starts from a .SAV unlike either: only the load's copy
    // can make it the saving run's again.
    WriteAll(battery, std::string(8192, '\x55'));
    return end;
  };
  ExpectSameContinuation(run, ToCartridge("MMC1.NES"), Folder("mmc1-save"), driveC_);
  ASSERT_EQ(batteries.size(), 2u);
  EXPECT_EQ(batteries[0].size(), 8192u);
  EXPECT_EQ(batteries[1], batteries[0]);
  EXPECT_EQ(ReadAll(DrivePath("mmc1-save/BATTERY.SAV")).size(), 8192u);
}

// A save whose work RAM is a battery file does not load into a run that has
// no battery file open: it is refused with its reason, and nothing changes.
TEST_F(SavedMachineTest, ABatterySaveIsRefusedWithoutTheBatteryFileOpen) {
  fs::copy_file(test::RomPath("mmc1_banks"), DrivePath("QUAZMIR/MMC1.NES"));
  const RunEnd saving =
      Run(ToCartridge("MMC1.NES") + "polls 20\nsave " + Folder("mmc1-save") + "\npolls 1\nstop\n");
  ASSERT_EQ(saving.status, 0) << saving.messages << saving.errors;
  // A .SAV of another size: the next run keeps the work RAM in NES-RAM.tmp.
  WriteAll(DrivePath("QUAZMIR/MMC1.SAV"), std::string(100, 'x'));
  const std::string tail = "polls 1\nstop\n";
  const RunEnd plain = Run(ToCartridge("MMC1.NES") + "polls 5\npolls 1\nstop\n");
  const RunEnd refused =
      Run(ToCartridge("MMC1.NES") + "polls 5\nload " + Folder("mmc1-save") + "\n" + tail);
  EXPECT_NE(refused.errors.find("battery file"), std::string::npos) << refused.errors;
  EXPECT_EQ(refused.store, plain.store);
  EXPECT_EQ(DifferentFields(refused.record, plain.record), "");
}

TEST_F(SavedMachineTest, TheFolderHoldsTheStoreFilesAndEveryField) {
  SaveDemo("save");
  const fs::path save = DrivePath("save");
  for (const char* name : kStoreNames) EXPECT_TRUE(fs::is_regular_file(save / name)) << name;
  EXPECT_TRUE(fs::is_regular_file(save / kPictureName));
  const std::string text = ReadText(save / kMachineTextName);
  EXPECT_EQ(text.rfind("format 2\ncartridge ", 0), 0u) << text;
  for (const MachineField& field : MachineFields()) {
    EXPECT_NE(text.find("\n" + field.name + " "), std::string::npos) << field.name;
  }
  EXPECT_NE(text.find("\nframe 3"), std::string::npos);
}

// A sparse file far larger than any memory could hold.
constexpr uintmax_t kHugeFile = 50ull << 30;

// A named pipe in place of a file; nothing ever writes to it.
void MakePipe(const fs::path& path) {
  fs::remove(path);
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// Sets the value of one line of MACHINE.TXT.
void SetLine(const fs::path& save, const std::string& name, const std::string& value) {
  const fs::path file = save / kMachineTextName;
  std::string text = ReadText(file);
  const size_t start = text.find("\n" + name + " ") + 1;
  const size_t end = text.find('\n', start);
  text.replace(start, end - start, name + " " + value);
  WriteAll(file, text);
}

// The damage of one line set to a value.
std::function<void(const fs::path&)> Setting(const std::string& name, const std::string& value) {
  return [name, value](const fs::path& s) { SetLine(s, name, value); };
}

// Adds a line at the end of MACHINE.TXT.
void AppendLine(const fs::path& save, const std::string& line) {
  const fs::path file = save / kMachineTextName;
  WriteAll(file, ReadText(file) + line + "\n");
}

void EditText(const fs::path& save, const std::function<std::string(std::string)>& edit) {
  const fs::path file = save / kMachineTextName;
  WriteAll(file, edit(ReadText(file)));
}

// Each damage applied to a copy of the good save in "good" is refused with
// its reason, and a run that loads it ends as the same run without the load.
void SavedMachineTest::ExpectEachRefused(const std::string& cartridge,
                                         std::span<const Damage> damages,
                                         const std::function<void()>& beforeRun) {
  const std::string tail = "polls 5\nstop\n";
  beforeRun();
  const RunEnd plain = Run(ToCartridge(cartridge) + "polls 5\n" + tail);
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    fs::remove_all(DrivePath("bad"));
    fs::remove_all(DrivePath("bad-real"));
    fs::copy(DrivePath("good"), DrivePath("bad"));
    damage.apply(DrivePath("bad"));
    beforeRun();
    const RunEnd refused =
        Run(ToCartridge(cartridge) + "polls 5\nload " + Folder("bad") + "\n" + tail);
    EXPECT_EQ(refused.status, 0) << refused.messages;
    EXPECT_NE(refused.errors.find(damage.reason), std::string::npos) << refused.errors;
    EXPECT_EQ(refused.store, plain.store);
    EXPECT_EQ(DifferentFields(refused.record, plain.record), "");
  }
}

TEST_F(SavedMachineTest, ADamagedSaveIsRefusedAndTheMachineRunsOnUntouched) {
  SaveDemo("good");
  const Damage damages[] = {
      {"a missing file", [](const fs::path& s) { fs::remove(s / "NES-RAM.tmp"); },
       "there is no NES-RAM.tmp"},
      {"a short file", [](const fs::path& s) { fs::resize_file(s / "PPU-MEM.tmp", 100); },
       "PPU-MEM.tmp holds 100 bytes, not 16384"},
      {"a wrong version", Setting("format", "7"), "format 7 is not format 2"},
      {"another cartridge's hash",
       [](const fs::path& s) { SetLine(s, "cartridge", std::string(64, 'a')); },
       "it is from another cartridge"},
      {"a field out of range", Setting("cpu.a", "256"), "cpu.a 256 is out of range (0 to 255)"},
      {"a field missing",
       [](const fs::path& s) {
         const fs::path file = s / kMachineTextName;
         WriteAll(file, Replaced(ReadText(file), "\nppu.mask ", "\nppu.nask "));
       },
       "there is no ppu.mask"},
      {"an older format", Setting("format", "1"),
       "format 1 is an older format: only format 2 loads"},
      {"garbage", [](const fs::path& s) { WriteAll(s / kMachineTextName, "garbage\n"); },
       "line 1 is not a name and a value"},
      {"a NUL inside a line",
       [](const fs::path& s) { SetLine(s, "cpu.a", std::string("7\0junk", 6)); },
       "line 4 holds the byte 0x00, which is no printable ASCII character"},
      {"a line ended by a carriage return",
       [](const fs::path& s) {
         EditText(s, [](std::string t) { return Replaced(t, "\ncpu.x ", "\r\ncpu.x "); });
       },
       "line 4 holds the byte 0x0D, which is no printable ASCII character"},
      {"a tab between name and value",
       [](const fs::path& s) {
         EditText(s, [](std::string t) { return Replaced(t, "\ncpu.y ", "\ncpu.y\t"); });
       },
       "line 6 holds the byte 0x09"},
      {"a byte above ASCII", [](const fs::path& s) { SetLine(s, "cpu.s", "25\xC3\xA9"); },
       "line 7 holds the byte 0xC3"},
      {"the last line cut short",
       [](const fs::path& s) {
         EditText(s, [](std::string t) { return t.substr(0, t.size() - 1); });
       },
       "has no line end"},
      {"a field below its range", Setting("sound.noise.period", "3"),
       "sound.noise.period 3 is out of range (4 to 4068)"},
      {"a field of no machine", [](const fs::path& s) { AppendLine(s, "cpu.q 1"); },
       "there is no field cpu.q"},
      {"a field given twice", [](const fs::path& s) { AppendLine(s, "ppu.mask 0"); },
       "ppu.mask is given twice"},
      {"a field short of values", Setting("cpu.instructionBytes", "1 2"),
       "cpu.instructionBytes needs 3 values"},
      {"a hex double", Setting("sound.mix", "0x1p-3"), "sound.mix 0x1p-3 is not a number"},
      {"a number with junk after it", Setting("cpu.a", "7junk"), "cpu.a 7junk is not a number"},
      {"a plus sign", Setting("cpu.a", "+7"), "cpu.a +7 is not a number"},
      {"a double that is no finite number", Setting("sound.sampleSum", "inf"),
       "sound.sampleSum inf is not a number"},
      {"a double beyond a double's range", Setting("sound.sampleSum", "1e400"),
       "sound.sampleSum 1e400 is not a number"},
      {"a filter state past its range", Setting("sound.filters.lowPassOut", "1e300"),
       "sound.filters.lowPassOut 1e300 is out of range (-32768 to 32768)"},
      {"a flag cycle before the frame", Setting("picture.spriteZeroCycle", "-1"),
       "picture.spriteZeroCycle -1 is out of range (0 to 2147483647)"},
      {"a frame length of no frame", Setting("sound.frameCycles", "1"),
       "sound.frameCycles 1 is no frame's length"},
      {"a sound position past the frame",
       [](const fs::path& s) {
         SetLine(s, "sound.frameCycles", "29829");
         SetLine(s, "sound.position", "29830");
       },
       "sound.position 29830 is past the frame's end"},
      {"a listened sample that is not the position's",
       [](const fs::path& s) {
         SetLine(s, "sound.listening", "1");
         SetLine(s, "sound.sampleIndex", "5");
       },
       "sound.sampleIndex 5 is not the sample of sound.position"},
      {"a register the board does not have", Setting("board.registers", "0 0 0 0 0 0 0 1"),
       "board.registers 1 is out of range (0 to 0)"},
      {"a value that is no number", Setting("cpu.pc", "0x8000"), "cpu.pc 0x8000 is not a number"},
      {"a link for the folder",
       [](const fs::path& s) {
         fs::rename(s, s.string() + "-real");
         fs::create_directory_symlink(s.string() + "-real", s);
       },
       "bad is a symbolic link"},
      {"a named pipe for MACHINE.TXT", [](const fs::path& s) { MakePipe(s / kMachineTextName); },
       "MACHINE.TXT: it is not a regular file"},
      {"a named pipe for a memory file", [](const fs::path& s) { MakePipe(s / "NES-RAM.tmp"); },
       "NES-RAM.tmp: it is not a regular file"},
      {"a sequencer step past its events", Setting("sound.sequencerStep", "30000"),
       "sound.sequencerStep 30000 is out of range (0 to 4)"},
      {"a cycle count past the frame", Setting("cpu.cycles", "2147483647"),
       "cpu.cycles 2147483647 is out of range (0 to 30630)"},
      {"a duty past the table", Setting("sound.pulse[0].duty", "4"),
       "sound.pulse[0].duty 4 is out of range (0 to 3)"},
      {"a triangle step past the table", Setting("sound.triangle.step", "32"),
       "sound.triangle.step 32 is out of range (0 to 31)"},
      {"an operation past the table", Setting("cpu.opcodeGroup", "37"),
       "cpu.opcodeGroup 37 is out of range (0 to 36)"},
      {"a change count past the list", Setting("picture.changeCount", "129"),
       "picture.changeCount 129 is out of range (0 to 128)"},
      {"no such board", Setting("board.kind", "99"), "MACHINE.TXT: board.kind 99 is no board"},
      {"another cartridge's board", Setting("board.programRomSize", "1"),
       "the board's kind, mapper, sizes or battery are not the running cartridge's"},
      {"a holder of the interrupt line that is none", Setting("interruptLine.holders", "2"),
       "interruptLine.holders 2 is out of range (0 to 1)"},
      {"no such arrangement", Setting("board.mirroring", "9"),
       "board.mirroring 9 is out of range (0 to 4)"},
      {"a slot in no store file", Setting("board.programFile", "0 99 99 99 99"),
       "board.programFile 99 is no store file"},
      {"a slot past its file", Setting("board.programOffset", "0 0 8192 16384 1000000"),
       "board.programOffset 1000000 is outside its file"},
      {"a slot before its file", Setting("board.programOffset", "0 -8192 8192 16384 24576"),
       "board.programOffset -8192 is outside its file"},
      {"a pattern slot on the name tables",
       [](const fs::path& s) {
         SetLine(s, "board.patternOffset", "0 1024 2048 3072 4096 5120 6144 8192");
       },
       "board.patternOffset 8192 is outside the character memory"},
      {"a pattern slot past its file",
       [](const fs::path& s) {
         SetLine(s, "board.patternOffset", "0 1024 2048 3072 4096 5120 6144 16000");
       },
       "board.patternOffset 16000 is outside its file"},
      {"a huge MACHINE.TXT",
       [](const fs::path& s) { fs::resize_file(s / kMachineTextName, kHugeFile); },
       "MACHINE.TXT holds 53687091200 bytes, more than 1048576"},
      {"a huge memory file",
       [](const fs::path& s) { fs::resize_file(s / "PPU-MEM.tmp", kHugeFile); },
       "PPU-MEM.tmp holds 53687091200 bytes, not 16384"},
  };
  ExpectEachRefused("DEMO.NES", damages, [] {});
}

// The MMC1 board checks its own registers and the battery file's size.
TEST_F(SavedMachineTest, ADamagedSaveOfTheMmc1BoardIsRefused) {
  fs::copy_file(test::RomPath("mmc1_banks"), DrivePath("QUAZMIR/MMC1.NES"));
  const fs::path battery = DrivePath("QUAZMIR/MMC1.SAV");
  // The same .SAV before every run, and a program ROM file left behind by a
  // larger cartridge, which the loader keeps as it is.
  const fs::path rom = DrivePath("QUAZMIR/PRGROM.tmp");
  const auto sameBattery = [&battery, &rom] {
    WriteAll(battery, std::string(8192, '\x55'));
    if (!fs::exists(rom)) WriteAll(rom, "");
    fs::resize_file(rom, 2 << 20);
  };
  sameBattery();
  const RunEnd saving =
      Run(ToCartridge("MMC1.NES") + "polls 20\nsave " + Folder("good") + "\npolls 1\nstop\n");
  ASSERT_EQ(saving.status, 0) << saving.messages << saving.errors;
  const Damage damages[] = {
      {"a shift count past the fifth bit", Setting("board.registers", "0 30000 12 0 0 0 0 0"),
       "board.registers 30000 is out of range (0 to 4)"},
      {"a shift count of five", Setting("board.registers", "0 5 12 0 0 0 0 0"),
       "board.registers 5 is out of range (0 to 4)"},
      {"a negative bank", Setting("board.registers", "0 0 12 -1 0 0 0 0"),
       "board.registers -1 is out of range (0 to 31)"},
      {"a bank past five bits", Setting("board.registers", "0 0 12 0 0 32 0 0"),
       "board.registers 32 is out of range (0 to 31)"},
      {"a battery file of another size",
       [](const fs::path& s) { fs::resize_file(s / "BATTERY.SAV", 100); },
       "BATTERY.SAV holds 100 bytes, not 8192"},
      {"a slot past the program ROM",
       [](const fs::path& s) {
         const std::string text = ReadText(s / kMachineTextName);
         const size_t line = text.find("\nboard.programOffset ");
         const std::string first = text.substr(line + 21, text.find(' ', line + 21) - line - 21);
         SetLine(s, "board.programOffset", first + " 0 8192 16384 1048576");
       },
       "board.programOffset 1048576 is outside the program ROM"},
  };
  ExpectEachRefused("MMC1.NES", damages, sameBattery);
}

// Listened to through a silence, the output filters decay towards zero,
// none of them into the subnormal numbers, and the save loads.
TEST_F(SavedMachineTest, ASaveTakenInASilenceLoads) {
  fs::copy_file(test::RomPath("sound_silence"), DrivePath("QUAZMIR/SILENCE.NES"));
  const RunEnd end =
      Run(ToCartridge("SILENCE.NES") + "audio " + Folder("w.wav") + "\npolls 400\nsave " +
          Folder("s") + "\npolls 2\nload " + Folder("s") + "\npolls 1\nstop\n");
  ASSERT_EQ(end.status, 0) << end.messages;
  EXPECT_EQ(end.errors, "");
  const std::string text = ReadText(DrivePath("s") / kMachineTextName);
  for (const char* filter :
       {"highPassSlowIn", "highPassSlowOut", "highPassFastIn", "highPassFastOut", "lowPassOut"}) {
    const std::string name = std::string("\nsound.filters.") + filter + " ";
    const size_t at = text.find(name);
    ASSERT_NE(at, std::string::npos) << filter;
    const double value = std::strtod(text.c_str() + at + name.size(), nullptr);
    EXPECT_TRUE(value == 0 || std::fabs(value) >= 1e-30) << filter << " " << value;
  }
}

// The lines of MACHINE.TXT but the clock reading of the frame's start.
std::string MachineLines(const fs::path& save) {
  std::string text = ReadText(save / kMachineTextName);
  const size_t at = text.find("\ncpu.frameStartTime ");
  if (at != std::string::npos) text.erase(at, text.find('\n', at + 1) - at);
  return text;
}

// After a load the display shows the loaded machine's picture at once, not
// the one drawn before the load.
TEST_F(SavedMachineTest, TheLoadedPictureShowsAtOnce) {
  const std::string shot = Folder("shot.png");
  const RunEnd saving = Run(ToCartridge("DEMO.NES") + "polls 100\nsave " + Folder("s") +
                            "\npolls 1\nscreenshot " + shot + "\nstop\n");
  ASSERT_EQ(saving.status, 0) << saving.messages << saving.errors;
  const Bytes saved = ReadAll(shot);
  ASSERT_EQ(Run(ToCartridge("DEMO.NES") + "polls 7\nscreenshot " + shot + "\nstop\n").status, 0);
  ASSERT_NE(ReadAll(shot), saved) << "the pictures of the two frames differ";
  const RunEnd loading = Run(ToCartridge("DEMO.NES") + "polls 7\nload " + Folder("s") +
                             "\npolls 1\nscreenshot " + shot + "\nstop\n");
  ASSERT_EQ(loading.errors, "");
  EXPECT_EQ(ReadAll(shot), saved);
}

// `stop` right after `save` or `load`, and Esc after `save`: the request is
// carried out at its frame end first, then the run ends as it would have.
TEST_F(SavedMachineTest, ASaveOrLoadPendingAtTheEndIsCarriedOutFirst) {
  const std::string demo = ToCartridge("DEMO.NES");
  ASSERT_EQ(Run(demo + "polls 30\nsave " + Folder("later") + "\npolls 1\nstop\n").status, 0);
  const RunEnd stopped = Run(demo + "polls 30\nsave " + Folder("s") + "\nstop\n");
  EXPECT_EQ(stopped.status, 0) << stopped.messages << stopped.errors;
  EXPECT_EQ(MachineLines(DrivePath("s")), MachineLines(DrivePath("later")));

  const RunEnd escaped = Run(demo + "polls 30\nsave " + Folder("e") + "\nkey ESC\nkey SPACE\n");
  EXPECT_EQ(escaped.status, 0) << escaped.messages << escaped.errors;
  EXPECT_EQ(MachineLines(DrivePath("e")), MachineLines(DrivePath("later")));

  // The load leaves the machine as saved, with no waiting loop of the machine
  // before it still watched (one is watched at nearly every frame end).
  ASSERT_EQ(Run(demo + "polls 50\nstop\n").status, 0);
  ASSERT_TRUE(waitLoopWatch.armed);
  const RunEnd loaded = Run(demo + "polls 50\nload " + Folder("s") + "\nstop\n");
  EXPECT_EQ(loaded.errors, "");
  EXPECT_FALSE(waitLoopWatch.armed);
  EXPECT_EQ(loaded.store, stopped.store);
  EXPECT_EQ(DifferentFields(loaded.record, stopped.record), "");
}

// With the console's machine too, and a save of one machine is refused by
// the other, which runs on untouched.
TEST_F(SavedMachineTest, TheConsoleMachineSavesAndLoadsAndRefusesTheOther) {
  const auto console = [this](const std::string& script) { return Run(script, true); };
  ExpectSameContinuation(console, ToCartridge("DEMO.NES"), Folder("console-save"), driveC_);
  SaveDemo("designed");
  const std::string tail = "polls 5\nstop\n";
  const struct {
    const char* folder;
    bool console;
    const char* reason;
  } cases[] = {
      {"console-save", false, "it was made with --true-console"},
      {"designed", true, "it was made without --true-console"},
  };
  for (const auto& c : cases) {
    const RunEnd plain = Run(ToCartridge("DEMO.NES") + "polls 5\n" + tail, c.console);
    const RunEnd refused =
        Run(ToCartridge("DEMO.NES") + "polls 5\nload " + Folder(c.folder) + "\n" + tail, c.console);
    EXPECT_NE(refused.errors.find(c.reason), std::string::npos) << refused.errors;
    EXPECT_EQ(refused.store, plain.store) << c.folder;
    EXPECT_EQ(DifferentFields(refused.record, plain.record), "") << c.folder;
  }
  EXPECT_NE(ReadText(DrivePath("console-save") / kMachineTextName).find("\nmachine console\n"),
            std::string::npos);
  EXPECT_EQ(ReadText(DrivePath("designed") / kMachineTextName).find("\nmachine "),
            std::string::npos);
}

// The format's first layout, which the first saves of format 2 have: the
// true picture's list with a flag "sets v" for each change and no dots,
// palette writes or starting palette. Such a save loads and runs on as the
// saving run did; a console save of that layout, whose frame was still the
// designed one, is refused with the reason.
std::string FirstLayout(std::string text) {
  const auto dropLine = [&text](const std::string& name) {
    const size_t start = text.find("\n" + name + " ") + 1;
    text.erase(start, text.find('\n', start) + 1 - start);
  };
  for (const char* name : {"picture.changeDot", "picture.changePalette", "picture.startPalette"})
    dropLine(name);
  // The old flag was 0 or 1: a change that steps v (2) came with the walk at
  // the dot, and only stale entries past the list's count can hold one here.
  const size_t start = text.find("\npicture.changeKind ") + 1;
  const size_t end = text.find('\n', start);
  std::string line = text.substr(start, end - start);
  std::replace(line.begin(), line.end(), '2', '0');
  text.replace(start, end - start, line);
  return Replaced(text, "\npicture.changeKind ", "\npicture.changeSetsV ");
}

TEST_F(SavedMachineTest, ASaveOfTheFormatsFirstLayoutLoads) {
  const auto run = [this](const std::string& script) {
    test::ResetTestState();
    return Run(script, false, true);
  };
  const std::string cartridge = ToCartridge("DEMO.NES");
  const RunEnd saving = run(cartridge + "polls 100\nsave " + Folder("first") +
                            "\npolls 60\nscreenshot " + Folder("saving.png") + "\nstop\n");
  ASSERT_EQ(saving.status, 0) << saving.errors;
  EditText(DrivePath("first"), FirstLayout);
  ASSERT_EQ(ReadText(DrivePath("first") / kMachineTextName).find("picture.changeDot"),
            std::string::npos);
  const RunEnd loading = run(cartridge + "polls 7\nload " + Folder("first") +
                             "\npolls 60\nscreenshot " + Folder("loading.png") + "\nstop\n");
  EXPECT_EQ(loading.errors, "");
  EXPECT_EQ(ReadAll(DrivePath("loading.png")), ReadAll(DrivePath("saving.png")));
  // The list's entries past its count keep what earlier frames left there,
  // which the first layout never wrote: only those may differ.
  std::string different = DifferentFields(loading.record, saving.record);
  for (const std::string unused :
       {"picture.changeDot ", "picture.changeKind ", "picture.changePalette "}) {
    if (const size_t at = different.find(unused); at != std::string::npos)
      different.erase(at, unused.size());
  }
  EXPECT_EQ(different, "");
  // A damaged flag is refused by the name the file gives it.
  SetLine(DrivePath("first"), "picture.changeSetsV", "0 1 5");
  const RunEnd damaged = run(cartridge + "polls 7\nload " + Folder("first") + "\npolls 1\nstop\n");
  EXPECT_NE(damaged.errors.find("picture.changeSetsV needs 128 values"), std::string::npos)
      << damaged.errors;

  const RunEnd console = Run(cartridge + "polls 100\nsave " + Folder("console") + "\nstop\n", true);
  ASSERT_EQ(console.status, 0) << console.errors;
  EditText(DrivePath("console"), FirstLayout);
  const RunEnd refused =
      Run(cartridge + "polls 5\nload " + Folder("console") + "\npolls 1\nstop\n", true);
  EXPECT_NE(refused.errors.find("it was made by an earlier --true-console"), std::string::npos)
      << refused.errors;
}

TEST_F(SavedMachineTest, AHandEditWithinTheRangesLoads) {
  SaveDemo("save");
  SetLine(DrivePath("save"), "ppu.scrollX", "17");
  SetLine(DrivePath("save"), "cpu.frameCount", "5000");
  const RunEnd end =
      Run(ToCartridge("DEMO.NES") + "polls 5\nload " + Folder("save") + "\npolls 1\nstop\n");
  EXPECT_EQ(end.errors, "");
  EXPECT_EQ(cpu.frameCount, 5001);
}

// Right after a reset the sound unit has no frame yet: its state is within
// the ranges a load checks.
TEST_F(SavedMachineTest, ASaveRightAfterAResetLoads) {
  const RunEnd saved =
      Run(ToCartridge("DEMO.NES") + "polls 5\nreset\nsave " + Folder("s") + "\npolls 1\nstop\n");
  ASSERT_EQ(saved.status, 0) << saved.messages << saved.errors;
  ASSERT_TRUE(fs::is_regular_file(DrivePath("s") / kMachineTextName)) << saved.errors;
  const RunEnd end =
      Run(ToCartridge("DEMO.NES") + "polls 5\nload " + Folder("s") + "\npolls 1\nstop\n");
  EXPECT_EQ(end.errors, "");
}

TEST_F(SavedMachineTest, EachCommandEndsTheRunBeforeACartridgeRuns) {
  for (const std::string& command :
       {"save " + Folder("s"), "load " + Folder("s"), std::string("reset")}) {
    const RunEnd end = Run("type C:\\QUAZMIR\nkey ENTER\n" + command + "\n");
    EXPECT_EQ(end.status, 2) << command;
    EXPECT_NE(end.messages.find("no cartridge runs yet"), std::string::npos) << end.messages;
  }
}

// The window's F3, F5 to F7 and Pause are the front end's on the console
// picture only: in the debugger F5 to F7 choose its watch slots.
TEST_F(SavedMachineTest, TheKeysAreTakenOnTheConsolePictureOnly) {
  struct Case {
    const char* name;
    std::string script;
    bool taken;
  };
  const Case cases[] = {
      {"the title screen", "type C:\\QUAZMIR\nkey ENTER\nstop\n", false},
      {"the console picture", ToCartridge("DEMO.NES") + "polls 3\nstop\n", true},
      {"the debugger", ToCartridge("DEMO.NES") + "polls 3\nkey F1\npolls 3\nstop\n", false},
      {"back from the debugger",
       ToCartridge("DEMO.NES") + "polls 3\nkey F1\npolls 3\nkey F1\npolls 3\nstop\n", true},
  };
  for (const Case& c : cases) {
    const RunEnd end = Run(c.script);
    EXPECT_EQ(end.status, 0) << c.name << end.messages;
    EXPECT_EQ(MachineKeysOpen(), c.taken) << c.name;
  }
}

// Takes the outcomes the program shows.
class MessageHost : public VirtualHost {
 public:
  void ShowMessage(const std::string& message) override { shown = message; }
  std::string shown;
};

// The slots of the window's keys, under the home folder, each request
// carried out as at a frame end.
TEST_F(SavedMachineTest, EachSlotRequestSaysWhatItDid) {
  // HOME for this test only, back as it was on every way out.
  struct HomeFor {
    explicit HomeFor(const fs::path& home) {
      const char* real = std::getenv("HOME");
      had = real != nullptr;
      if (had) kept = real;
      setenv("HOME", home.c_str(), 1);
    }
    ~HomeFor() {
      if (had) {
        setenv("HOME", kept.c_str(), 1);
      } else {
        unsetenv("HOME");
      }
    }
    bool had = false;
    std::string kept;
  } homeFor(DrivePath("home"));
  ASSERT_EQ(Run(ToCartridge("DEMO.NES") + "polls 20\nstop\n").status, 0);
  MessageHost host;
  SetHost(&host);
  const auto ask = [&host](MachineAction action, int32_t slot) {
    host.shown.clear();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(RequestMachine(MachineRequest{action, slot, {}}));
    RunMachineRequests();
    const std::string errors = testing::internal::GetCapturedStderr();
    return host.shown + (errors.empty() ? "" : " | " + errors);
  };
  const fs::path slot3 = SlotFolder(3, CartridgeHash());
  EXPECT_EQ(slot3.parent_path().filename().string(), "DEMO.NES-" + CartridgeHash().substr(0, 8));
  EXPECT_EQ(ask(MachineAction::Load, 2), "slot 2 is empty | quazmir: slot 2 is empty\n");
  EXPECT_EQ(ask(MachineAction::Save, 3), "saved to slot 3");
  EXPECT_TRUE(fs::is_regular_file(slot3 / kMachineTextName));
  EXPECT_EQ(ask(MachineAction::Load, 3), "loaded slot 3");
  SetLine(slot3, "cartridge", std::string(64, '0'));
  EXPECT_EQ(ask(MachineAction::Load, 3),
            "slot 3 is from another cartridge | quazmir: slot 3 is from another cartridge\n");
  EXPECT_EQ(ask(MachineAction::Reset, 0), "reset");
  // The cartridge's folder planted as a link is not written through.
  const fs::path folder = slot3.parent_path();
  fs::rename(folder, DrivePath("moved"));
  fs::create_directory_symlink(DrivePath("moved"), folder);
  EXPECT_EQ(ask(MachineAction::Save, 4).rfind("cannot save to slot 4: ", 0), 0u);
  EXPECT_FALSE(fs::exists(DrivePath("moved") / "slot4"));
  SetHost(nullptr);

  // A cartridge's start settles what a stopped save left in its slots.
  fs::remove(folder);
  fs::rename(DrivePath("moved"), folder);
  fs::rename(slot3, slot3.string() + ".old");
  fs::create_directory(slot3.string() + ".new");
  ASSERT_EQ(Run(ToCartridge("DEMO.NES") + "polls 1\nstop\n").status, 0);
  EXPECT_TRUE(fs::is_regular_file(slot3 / kMachineTextName));
  EXPECT_FALSE(fs::exists(slot3.string() + ".old"));
  EXPECT_FALSE(fs::exists(slot3.string() + ".new"));

  // A saves folder planted as a link leaves nothing behind at its target.
  const fs::path saves = folder.parent_path();
  fs::rename(saves, DrivePath("saves-real"));
  fs::create_directory(DrivePath("elsewhere"));
  fs::create_directory_symlink(DrivePath("elsewhere"), saves);
  SetHost(&host);
  EXPECT_EQ(ask(MachineAction::Save, 4).rfind("cannot save to slot 4: ", 0), 0u);
  SetHost(nullptr);
  EXPECT_TRUE(fs::is_empty(DrivePath("elsewhere")));
}

// The save is stopped before each of its steps in turn; the folder read
// afterwards is the old save or the new one, whole.
TEST_F(SavedMachineTest, ASaveStoppedAtAnyStepLeavesTheOldFolderOrTheNewOne) {
  SaveDemo("slot");
  const std::string old = ReadText(DrivePath("slot") / kMachineTextName);
  bool finished = false;
  int32_t stopAt = 1;
  for (; !finished; ++stopAt) {
    SCOPED_TRACE(stopAt);
    fs::remove_all(DrivePath("slot"));
    fs::remove_all(DrivePath("slot.new"));
    fs::remove_all(DrivePath("slot.old"));
    SaveDemo("slot");
    const std::string script =
        ToCartridge("DEMO.NES") + "polls 60\nsave " + Folder("slot") + "\npolls 1\nstop\n";
    try {
      test::ResetTestState();
      SetDriveCRoot(driveC_.string());
      fs::remove(DrivePath("QUAZMIR.DAT"));
      std::string messages;
      WatchFolderSteps([stopAt](int32_t step) {
        if (step == stopAt) throw Killed{};
      });
      RunHeadlessScript(script, RunMainSequence, &messages);
      finished = true;
    } catch (const Killed&) {
    }
    ASSERT_LT(stopAt, 30) << "the save never ended";
    // A start settles what the stop left; then the folder is whole.
    Bytes text;
    std::string reason;
    ASSERT_TRUE(SettleFolder(Folder("slot"), SavedMachineKind(), reason)) << reason;
    ASSERT_TRUE(ReadFolderFile(Folder("slot"), kMachineTextName, text, reason)) << reason;
    EXPECT_FALSE(fs::exists(DrivePath("slot.new")));
    EXPECT_FALSE(fs::exists(DrivePath("slot.old")));
    const std::string now(text.begin(), text.end());
    if (!finished) {
      EXPECT_TRUE(now == old || now.find("\nframe 6") != std::string::npos) << now.substr(0, 120);
    }
    for (const char* name : kStoreNames) {
      EXPECT_EQ(fs::file_size(DrivePath("slot") / name), fs::file_size(DrivePath("QUAZMIR") / name))
          << name;
    }
  }
  EXPECT_GT(stopAt, 8);  // every file was a step of its own
}

// The reset takes effect at the end of the frame whose key read asked for
// it, the first of the polls that follow it.
TEST_F(SavedMachineTest, ResetShowsTheDemoAsAFreshStartDoes) {
  const std::string shot = (driveC_ / "shot.png").string();
  const RunEnd fresh = Run(ToCartridge("DEMO.NES") + "polls 40\nscreenshot " + shot + "\nstop\n");
  ASSERT_EQ(fresh.status, 0) << fresh.messages;
  const Bytes freshPicture = ReadAll(shot);
  const RunEnd reset = Run(ToCartridge("DEMO.NES") +
                           "polls 20\nhold LEFT UP\npolls 15\nrelease LEFT UP\nreset\npolls 41\n"
                           "screenshot " +
                           shot + "\nstop\n");
  ASSERT_EQ(reset.status, 0) << reset.messages;
  EXPECT_EQ(ReadAll(shot), freshPicture);
}

TEST_F(SavedMachineTest, ResetKeepsTheMemoryAndRestartsTheProcessor) {
  // `stop` leaves the store files open, the machine as it was.
  ASSERT_EQ(Run(ToCartridge("DEMO.NES") + "polls 20\nstop\n").status, 0);
  WriteStore(StoreFile::WorkRam, 0x7F0, 0x5A);
  const uint8_t sprite = ReadStore(StoreFile::SpriteMemory, 0);
  ppu.control = 0x80;
  ppu.scrollX = 9;
  sound.enabled = 0x1F;
  cpu.pc = 0x1234;
  ResetConsole();
  EXPECT_EQ(ReadStore(StoreFile::WorkRam, 0x7F0), 0x5A);
  EXPECT_EQ(ReadStore(StoreFile::SpriteMemory, 0), sprite);
  EXPECT_EQ(ppu.control, 0);
  EXPECT_EQ(ppu.scrollX, 0);
  EXPECT_EQ(sound.enabled, 0);
  const Bytes rom = ReadAll(DrivePath("QUAZMIR/PRGROM.tmp"));
  EXPECT_EQ(cpu.pc, rom[0x7FFC] | rom[0x7FFD] << 8);
}

}  // namespace
}  // namespace quazmir
