// Entries that someone else put at the program's own names: links to the
// user's files, dangling links, hard links, named pipes, folders, files the
// program may not write. Each through a whole start and game; the user's
// files stay as they were, and nothing appears outside drive C.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "platform/files/dos_files.h"
#include "platform/files/file_faults.h"
#include "program/error_recovery.h"
#include "program/installation.h"
#include "support/program/fault_runs.h"
#include "support/program/program_fixture.h"

namespace quazmir {
namespace {

namespace fs = std::filesystem;

constexpr int kBank = 16384;
const char* const kVictimText = "echo the user's own start-up file\n";

// A cartridge that stores into work RAM in a loop: A9 42 85 10 4C 00 80.
test::Bytes Cartridge() {
  // Made at its full size first: GCC 12's -O3 takes a resize of a short
  // vector for a copy out of bounds (-Warray-bounds).
  test::Bytes image(16 + 2 * kBank + 8192, 0);
  const test::Bytes header = {'N', 'E', 'S', 0x1A, 2, 1};
  std::copy(header.begin(), header.end(), image.begin());
  const test::Bytes code = {0xA9, 0x42, 0x85, 0x10, 0x4C, 0x00, 0x80};
  std::copy(code.begin(), code.end(), image.begin() + 16);
  for (int vector = 2 * kBank - 6; vector < 2 * kBank; vector += 2) image[16 + vector + 1] = 0x80;
  return image;
}

enum class Planted { LinkToFile, DanglingLink, HardLink, Pipe, Folder, ReadOnlyFile, OthersFile };

const char* NameOf(Planted kind) {
  switch (kind) {
    case Planted::LinkToFile:
      return "LinkToFile";
    case Planted::DanglingLink:
      return "DanglingLink";
    case Planted::HardLink:
      return "HardLink";
    case Planted::Pipe:
      return "Pipe";
    case Planted::Folder:
      return "Folder";
    case Planted::ReadOnlyFile:
      return "ReadOnlyFile";
    case Planted::OthersFile:
      break;
  }
  return "OthersFile";
}

// What the program finds there when it refuses it; nullptr when it plays.
const char* RefusedAs(Planted kind, bool dataFile) {
  switch (kind) {
    case Planted::Pipe:
      return "a named pipe";
    case Planted::Folder:
      return "a directory";
    case Planted::ReadOnlyFile:
      // A read-only data file is read, and kept as it is.
      return dataFile ? nullptr : "a read-only file";
    case Planted::OthersFile:
      return "another user's file";
    default:
      return nullptr;
  }
}

class PlantedFilesTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    outside_ = driveC_.string() + "-outside";
    fs::remove_all(outside_);
    fs::create_directories(outside_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(outside_, ignored);
    ProgramTest::TearDown();
  }

  void WriteHost(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string ReadHost(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::set<std::string> OutsideNames() {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(outside_)) {
      names.insert(entry.path().string());
    }
    return names;
  }

  // A fresh drive C with the program installed, the data file (unless it is
  // the planted name), the cartridge, and the user's file outside drive C.
  void Prepare(bool dataFilePlanted) {
    for (const auto& entry : fs::directory_iterator(driveC_)) fs::remove_all(entry.path());
    InstallCompanion("QUAZMIR");
    if (!dataFilePlanted) WriteDataFile("C:\\QUAZMIR");
    WriteFile("QUAZMIR/GAME.NES", Cartridge());
    WriteHost(Victim(), kVictimText);
  }

  fs::path Victim() const { return outside_ / "bashrc"; }

  void Plant(Planted kind, const fs::path& at, const std::string& readOnlyText) {
    switch (kind) {
      case Planted::LinkToFile:
        fs::create_symlink(Victim(), at);
        break;
      case Planted::DanglingLink:
        fs::create_symlink(outside_ / "made-by-the-link", at);
        break;
      case Planted::HardLink:
        fs::create_hard_link(Victim(), at);
        break;
      case Planted::Pipe:
        ASSERT_EQ(mkfifo(at.c_str(), 0666), 0);
        break;
      case Planted::Folder:
        fs::create_directory(at);
        break;
      case Planted::ReadOnlyFile:
        WriteHost(at, readOnlyText);
        fs::permissions(at, fs::perms::owner_read | fs::perms::group_read);
        break;
      case Planted::OthersFile:
        WriteHost(at, readOnlyText);
        ASSERT_EQ(chown(at.c_str(), 65534, 65534), 0);
        break;
    }
  }

  int RunCapturingErrors(const std::string& script) {
    testing::internal::CaptureStderr();
    const int status = Run(script);
    errors_ = testing::internal::GetCapturedStderr();
    return status;
  }

  fs::path outside_;
  std::string errors_;
};

TEST_F(PlantedFilesTest, EntriesAtTheProgramsNamesAreNeverWrittenThrough) {
  // Scratch names, one in another letter case, and the data file in both.
  const char* const names[] = {"QUAZMIR/PRGROM.tmp",  "QUAZMIR/ppu-mem.TMP", "QUAZMIR/NES-RAM.tmp",
                               "QUAZMIR/SPR-RAM.tmp", "QUAZMIR.DAT",         "quazmir.dat"};
  std::vector<Planted> kinds = {Planted::LinkToFile, Planted::DanglingLink, Planted::HardLink,
                                Planted::Pipe,       Planted::Folder,       Planted::ReadOnlyFile};
  // Only the superuser can give a file to another owner.
  if (geteuid() == 0) kinds.push_back(Planted::OthersFile);
  const test::Bytes data = test::DataFileWith(test::Record("C:\\QUAZMIR"));
  const std::string stored(data.begin(), data.end());
  for (const char* name : names) {
    for (Planted kind : kinds) {
      const bool dataFile = fs::path(name).parent_path().empty();
      SCOPED_TRACE(std::string(name) + " " + NameOf(kind));
      Prepare(dataFile);
      const fs::path at = DrivePath(name);
      // A planted data file that is a real file holds a good answer.
      Plant(kind, at, dataFile ? stored : "left by someone");
      const auto outsideBefore = OutsideNames();
      const std::string atBefore = fs::is_regular_file(at) ? ReadHost(at) : "";
      Restart();
      const char* refused = RefusedAs(kind, dataFile);
      // A link at the data file's name is no data file: the set-up asks.
      const bool asks = dataFile && refused == nullptr && kind != Planted::ReadOnlyFile;
      const std::string script =
          std::string(asks ? "type c:\\quazmir\nkey ENTER\n" : "") +
          "type GAME.NES\nkey ENTER\nkey ENTER\npolls 3\nkey ESC\nkey SPACE\n";
      const int status = RunCapturingErrors(script);

      EXPECT_EQ(ReadHost(Victim()), kVictimText);
      EXPECT_EQ(OutsideNames(), outsideBefore);
      // No scratch file is left, but for one refused at the name.
      for (const char* scratch : {"PRGROM.tmp", "PPU-MEM.tmp", "NES-RAM.tmp", "SPR-RAM.tmp"}) {
        if (refused != nullptr &&
            test::SameIgnoringCase(scratch, fs::path(name).filename().string())) {
          continue;
        }
        EXPECT_FALSE(Exists(std::string("QUAZMIR/") + scratch)) << scratch;
      }
      if (refused != nullptr) {
        EXPECT_EQ(status, kStatusAfterError) << messages_;
        const std::string file = fs::path(name).filename().string();
        const std::string expected =
            dataFile ? "quazmir: QUAZMIR cannot use C:\\" + file + ": it is " + refused +
                           " (error 58: C:\\" + file + "), terminating program...\n"
                     : "quazmir: QUAZMIR cannot use " + file + ": it is " + refused +
                           ", not a scratch file (error 58: C:\\QUAZMIR\\" + file + ")\n";
        EXPECT_EQ(errors_, expected);
        // Left as it was found.
        EXPECT_TRUE(fs::exists(fs::symlink_status(at)));
        if (fs::is_regular_file(at)) {
          EXPECT_EQ(ReadHost(at), atBefore);
        }
      } else {
        EXPECT_EQ(status, kStatusOrderlyEnd) << messages_ << errors_;
        EXPECT_EQ(errors_, "");
        if (dataFile) {
          // The data file is the program's own now, a file of one link.
          struct stat info;
          ASSERT_EQ(lstat(at.c_str(), &info), 0);
          EXPECT_TRUE(S_ISREG(info.st_mode));
          EXPECT_EQ(info.st_nlink, 1u);
          EXPECT_EQ(ReadHost(at), stored);
          EXPECT_FALSE(fs::exists(fs::symlink_status(at.string() + ".new")));
        } else {
          // The link went as a name; the file made in its place went at the end.
          EXPECT_FALSE(fs::exists(fs::symlink_status(at)));
        }
      }
    }
  }
}

// A cartridge that is one of the scratch files, by a link or by another
// letter case, would be overwritten while it loads.
TEST_F(PlantedFilesTest, CartridgeThatIsAScratchEntryIsRefused) {
  struct Case {
    const char* what;
    const char* typed;
    void (*plant)(const fs::path& folder);
  };
  const Case cases[] = {
      {"the name in another case", "prgrom.TMP", [](const fs::path&) {}},
      {"a hard link", "GAME2.NES",
       [](const fs::path& folder) {
         fs::create_hard_link(folder / "PRGROM.tmp", folder / "GAME2.NES");
       }},
      {"a symbolic link", "GAME2.NES",
       [](const fs::path& folder) { fs::create_symlink("NES-RAM.tmp", folder / "GAME2.NES"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare(false);
    // Scratch files left behind by an earlier run, holding a cartridge.
    WriteFile("QUAZMIR/PRGROM.tmp", Cartridge());
    WriteFile("QUAZMIR/NES-RAM.tmp", Cartridge());
    c.plant(DrivePath("QUAZMIR"));
    Restart();
    EXPECT_EQ(RunCapturingErrors(std::string("type ") + c.typed + "\nkey ENTER\nkey ENTER\n"),
              kStatusAfterError);
    EXPECT_EQ(errors_.rfind("quazmir: Invalid filename, terminating program...", 0), 0u) << errors_;
    EXPECT_EQ(ReadFile("QUAZMIR/PRGROM.tmp"), Cartridge());
    EXPECT_EQ(ReadFile("QUAZMIR/NES-RAM.tmp"), Cartridge());
    EXPECT_FALSE(Exists("QUAZMIR/PPU-MEM.tmp"));
    EXPECT_FALSE(Exists("QUAZMIR/SPR-RAM.tmp"));
  }
}

// A kill at every step of writing the data file's replacement, during the
// first-time set-up: the next start reads a whole data file, or asks once.
TEST_F(PlantedFilesTest, KillWhileTheDataFileIsReplacedLeavesOneThatServes) {
  const test::Bytes whole = test::DataFileWith(test::Record("C:\\QUAZMIR"));
  int killed = 0;
  for (int32_t step = 1;; ++step) {
    SCOPED_TRACE("killed before step " + std::to_string(step));
    Prepare(true);
    Restart();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      WatchReplacementSteps([step](int32_t now) {
        if (now == step) raise(SIGKILL);
      });
      testing::internal::CaptureStderr();
      _exit(Run("type c:\\quazmir\nkey ENTER\nstop\n"));
    }
    int result = 0;
    ASSERT_EQ(waitpid(child, &result, 0), child);
    if (!WIFSIGNALED(result)) {
      // Past the last step: the set-up ran to its end.
      EXPECT_TRUE(WIFEXITED(result) && WEXITSTATUS(result) == 0);
      EXPECT_EQ(ReadFile("QUAZMIR.DAT"), whole);
      break;
    }
    ++killed;
    const test::Bytes left = ReadFile("QUAZMIR.DAT");
    EXPECT_TRUE(left.empty() || left == whole) << left.size() << " bytes";

    // The next start: as many prompts as it takes, at most one.
    Restart();
    ASSERT_EQ(Run(""), 3);
    const bool asked = ScreenText().find("Type the drive/directory path") != std::string::npos;
    if (asked) {
      Restart();
      ASSERT_EQ(Run("type c:\\quazmir\nkey ENTER\n"), 3);
    }
    EXPECT_TRUE(recovery.titleShown) << ScreenText();
    EXPECT_EQ(ReadFile("QUAZMIR.DAT"), whole);
    EXPECT_FALSE(Exists("QUAZMIR.DAT.new"));
  }
  // Making the empty file, then the tag and the answer together: each a new
  // file, its records, its flush and close, the rename and the folder's flush.
  EXPECT_EQ(killed, 12);
}

// Without the lock the scratch files could be another copy's.
TEST_F(PlantedFilesTest, ALockTheHostRefusesEndsTheProgram) {
  Prepare(false);
  Restart();
  ArmLockFailure(LockStep::Lock, EOPNOTSUPP);
  EXPECT_EQ(RunCapturingErrors("type GAME.NES\nkey ENTER\nkey ENTER\n"), kStatusAfterError);
  EXPECT_EQ(errors_,
            "quazmir: QUAZMIR cannot lock C:\\QUAZMIR: the file system does not support locks\n");
  EXPECT_FALSE(AnyStoreFileIn("QUAZMIR"));
}

}  // namespace
}  // namespace quazmir
