// Output files whole or absent: planted entries refused or removed as names,
// and every failing host call leaving the target as it was.
#include "platform/files/output_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files/file_faults.h"
#include "support/platform/fixture.h"

namespace quazmir {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a comparison with non-empty text also
// proves that the file is there.
std::string ReadHostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteHostFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The span borrows the string's storage. A temporary made from a literal lives until the end of
// the full expression, which is long enough for a call that takes the span as an argument, but the
// span must not be kept beyond that.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The names in a folder, sorted.
std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Targets go into the folder out, while victim.txt stands beside that folder. A listing of out
// therefore shows just the targets and any leftovers, and a change to victim.txt means that a
// write went through a link.
class OutputFilesTest : public test::QuazmirTest {
 protected:
  void SetUp() override {
    QuazmirTest::SetUp();
    fs::create_directories(DrivePath("out"));
    WriteHostFile(DrivePath("victim.txt"), "the user's own text");
  }
  std::string Folder() const { return DrivePath("out").string(); }
  std::string Out(const std::string& name) const { return DrivePath("out/" + name).string(); }
  std::string VictimAfter() const { return ReadHostFile(DrivePath("victim.txt")); }
};

TEST_F(OutputFilesTest, AWholeFileReplacesTheTargetAndLeavesNothingElse) {
  // The old text has 24 bytes and the new one 8, so a write over the old bytes without cutting the
  // file would leave a tail and fail the comparison.
  WriteHostFile(Out("stats.txt"), "an older and longer text");
  std::string reason;
  ASSERT_TRUE(WriteWholeFile(Out("stats.txt"), Bytes("flips 3\n"), reason)) << reason;
  EXPECT_EQ(ReadHostFile(Out("stats.txt")), "flips 3\n");
  ASSERT_TRUE(WriteWholeFile(Out("new.txt"), Bytes("x"), reason)) << reason;
  EXPECT_EQ(Listing(DrivePath("out")), (std::vector<std::string>{"new.txt", "stats.txt"}));
}

TEST_F(OutputFilesTest, ATargetThatIsNoRegularFileIsRefusedUntouched) {
  fs::create_directories(Out("folder"));
  // Nothing reads from this pipe. A plain blocking open of it for writing would hang the test, so
  // the refusal has to come without such an open.
  ASSERT_EQ(mkfifo(Out("pipe").c_str(), 0600), 0);
  fs::create_symlink(DrivePath("victim.txt"), Out("link"));
  // Opening this link for writing with creation allowed would make nowhere.txt, which is why its
  // absence is checked after the loop.
  fs::create_symlink(DrivePath("nowhere.txt"), Out("dangling"));
  const struct {
    std::string target;
    std::string reason;
  } rows[] = {
      {Out("folder"), "it is a directory, not a regular file"},
      {Out("pipe"), "it is a named pipe, not a regular file"},
      {Out("link"), "it is a symbolic link, not a regular file"},
      {Out("dangling"), "it is a symbolic link, not a regular file"},
      {"/dev/null", "it is a device, not a regular file"},
      {Out("missing/x.txt"), "its folder cannot be opened: No such file or directory"},
      {Out("folder/"), "it names no file"},
      {Out(".."), "it names no file"},
  };
  // Taken after the entries are planted, so the later comparison catches both a removed entry and
  // a leftover new file.
  const std::vector<std::string> before = Listing(DrivePath("out"));
  for (const auto& row : rows) {
    std::string reason;
    EXPECT_FALSE(WriteWholeFile(row.target, Bytes("new"), reason)) << row.target;
    EXPECT_EQ(reason, row.reason) << row.target;
  }
  EXPECT_EQ(Listing(DrivePath("out")), before);
  EXPECT_TRUE(fs::is_symlink(Out("link")));
  EXPECT_EQ(VictimAfter(), "the user's own text");
  EXPECT_FALSE(fs::exists(DrivePath("nowhere.txt")));
  EXPECT_TRUE(fs::is_empty(Out("folder")));
}

// Whatever stands at the name of the new file goes as a name: the file a
// link leads to is never written.
TEST_F(OutputFilesTest, AnEntryPlantedAtTheNewFilesNameIsRemovedAsAName) {
  fs::create_symlink(DrivePath("victim.txt"), Out("a.png.new"));
  fs::create_symlink(DrivePath("nowhere.txt"), Out("b.png.new"));
  // A hard link is a regular file to any check of its type and shares its contents with
  // victim.txt. Refusing symbolic links would not be enough here: truncating this entry would
  // empty the victim, so the name itself has to be removed before the new file is made.
  fs::create_hard_link(DrivePath("victim.txt"), Out("c.png.new"));
  for (const char* name : {"a.png", "b.png", "c.png"}) {
    std::string reason;
    EXPECT_TRUE(WriteWholeFile(Out(name), Bytes("picture"), reason)) << name << reason;
    EXPECT_EQ(ReadHostFile(Out(name)), "picture") << name;
  }
  EXPECT_EQ(Listing(DrivePath("out")), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
  EXPECT_EQ(VictimAfter(), "the user's own text");
  EXPECT_FALSE(fs::exists(DrivePath("nowhere.txt")));
  // A folder in the way is not removed: the write is refused instead.
  fs::create_directories(Out("d.png.new"));
  std::string reason;
  // EISDIR is what Linux gives for unlinking a directory. The reason names the entry in the way
  // without its folder.
  EXPECT_FALSE(WriteWholeFile(Out("d.png"), Bytes("picture"), reason));
  EXPECT_EQ(reason, std::string("d.png.new is in the way: ") + std::strerror(EISDIR));
}

// A disk that fills up (or fails) at any step leaves the old file whole and
// no new one beside it.
TEST_F(OutputFilesTest, AFailingHostCallLeavesTheOldFileAndNoPartOfTheNew) {
  // A row holds the call, which occurrence of it fails, the error it gives, and a name that limits
  // the fault to the file under test. The rows follow a write from opening the new file to
  // renaming it, so there is a failure before any byte is written, and one when all bytes are down
  // but the target is not yet replaced.
  const HostError rows[] = {
      {HostCall::Open, 1, ENOSPC, "shot.png"},  {HostCall::Write, 1, ENOSPC, "shot.png"},
      {HostCall::Write, 1, EDQUOT, "shot.png"}, {HostCall::Sync, 1, ENOSPC, "shot.png"},
      {HostCall::Close, 1, EIO, "shot.png"},    {HostCall::Rename, 1, EROFS, "shot.png"},
  };
  for (const HostError& row : rows) {
    WriteHostFile(Out("shot.png"), "old picture");
    ArmHostError(row);
    std::string reason;
    EXPECT_FALSE(WriteWholeFile(Out("shot.png"), Bytes("new picture"), reason)) << row.error;
    // Disarmed before the checks, so that a fault that did not fire cannot reach into the next
    // row.
    ClearFileFaults();
    EXPECT_EQ(reason, std::strerror(row.error));
    EXPECT_EQ(ReadHostFile(Out("shot.png")), "old picture") << reason;
    EXPECT_EQ(Listing(DrivePath("out")), std::vector<std::string>{"shot.png"}) << reason;
  }
}

// The last step, the folder's flush: the file is in place, but the write
// is refused, in words that say both.
TEST_F(OutputFilesTest, AFolderThatCannotBeFlushedFailsTheWrite) {
  WriteHostFile(Out("shot.png"), "old picture");
  ArmHostError({HostCall::Sync, 2, EIO});  // the first is the new file's
  std::string reason;
  EXPECT_FALSE(WriteWholeFile(Out("shot.png"), Bytes("new picture"), reason));
  ClearFileFaults();
  EXPECT_EQ(reason, std::string("it is written, but its folder cannot be flushed to the disk: ") +
                        std::strerror(EIO));
  EXPECT_EQ(ReadHostFile(Out("shot.png")), "new picture");
  EXPECT_EQ(Listing(DrivePath("out")), std::vector<std::string>{"shot.png"});
}

// A growing file whose new descriptor cannot be looked at is refused; a
// discard that cannot look at the name again leaves it alone.
TEST_F(OutputFilesTest, AGrowingFileThatCannotBeLookedAtIsLeftAlone) {
  WriteHostFile(Out("grow.bin"), "old");
  std::string reason;
  {
    GrowingFile file;
    ArmHostError({HostCall::Fstat, 1, EIO, "grow.bin"});
    EXPECT_FALSE(file.Open(Out("grow.bin"), reason));
    ClearFileFaults();
    EXPECT_EQ(reason, std::strerror(EIO));
  }
  GrowingFile file;
  ASSERT_TRUE(file.Open(Out("grow.bin"), reason)) << reason;
  ASSERT_TRUE(file.PutAt(0, Bytes("new"), reason)) << reason;
  ArmHostError({HostCall::Lstat, 1, EACCES, "grow.bin"});
  file.Discard();
  ClearFileFaults();
  EXPECT_EQ(ReadHostFile(Out("grow.bin")), "new");
}

// A growing file is cut back to a length as best it can be: a cut the
// host refuses leaves the bytes as they were.
TEST_F(OutputFilesTest, AGrowingFileIsCutBackUnlessTheHostRefuses) {
  std::string reason;
  GrowingFile file;
  ASSERT_TRUE(file.Open(Out("grow.bin"), reason)) << reason;
  ASSERT_TRUE(file.PutAt(0, Bytes("abcdef"), reason)) << reason;
  ArmHostError({HostCall::Truncate, 1, EIO});
  file.CutTo(2);
  ClearFileFaults();
  EXPECT_EQ(ReadHostFile(Out("grow.bin")), "abcdef");
  file.CutTo(2);
  EXPECT_EQ(ReadHostFile(Out("grow.bin")), "ab");
  EXPECT_TRUE(file.Close(reason)) << reason;
}

// The numbered pictures: a name taken by anything, a dangling link too, is
// passed over and never written through.
TEST_F(OutputFilesTest, NumberedFilesTakeTheFirstFreeNameAndFollowNoLink) {
  WriteHostFile(Out("quazmir-0001.png"), "first");
  // A test for existence that follows links would call this name free, since the link's target is
  // missing. The expected result is 0003 because 0002 counts as taken by the link itself.
  fs::create_symlink(DrivePath("planted.png"), Out("quazmir-0002.png"));
  std::string reason;
  EXPECT_EQ(WriteNumberedFile(Folder(), "quazmir-", ".png", Bytes("third"), reason),
            Folder() + "/quazmir-0003.png");
  EXPECT_EQ(ReadHostFile(Out("quazmir-0003.png")), "third");
  EXPECT_EQ(ReadHostFile(Out("quazmir-0001.png")), "first");
  EXPECT_FALSE(fs::exists(DrivePath("planted.png")));
}

TEST_F(OutputFilesTest, ANumberedFileThatCannotBeWrittenWholeIsRemoved) {
  // The faults are tied to -0001.png, so the second and third rows are met only if the file of the
  // row before was removed and the numbering starts at 1 again.
  for (const HostError& row : {HostError{HostCall::Write, 1, ENOSPC, "-0001.png"},
                               HostError{HostCall::Sync, 1, EDQUOT, "-0001.png"},
                               HostError{HostCall::Open, 1, EROFS, "-0001.png"}}) {
    ArmHostError(row);
    std::string reason;
    // An empty string in place of a path marks the failure, and reason says why.
    EXPECT_EQ(WriteNumberedFile(Folder(), "quazmir-", ".png", Bytes("picture"), reason), "");
    ClearFileFaults();
    EXPECT_EQ(reason, std::strerror(row.error));
    EXPECT_TRUE(fs::is_empty(DrivePath("out"))) << reason;
  }
  std::string reason;
  // A missing folder is reported and not created.
  EXPECT_EQ(WriteNumberedFile(Out("none"), "quazmir-", ".png", Bytes("picture"), reason), "");
  EXPECT_EQ(reason, "its folder cannot be opened: No such file or directory");
}

}  // namespace
}  // namespace quazmir
