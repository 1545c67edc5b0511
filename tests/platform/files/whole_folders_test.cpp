// Whole folders: a new folder replaces the old one in one step, a failing
// host call at any write leaves the old one and no leftover, a link in
// place of the folder is refused untouched, and what a stop half way left
// is finished or undone.
#include "platform/files/whole_folders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files/file_faults.h"
#include "support/platform/fixture.h"

namespace quazmir {
namespace {

namespace fs = std::filesystem;

std::vector<FolderFile> Files(const std::string& text) {
  return {{"A.TXT", std::vector<uint8_t>(text.begin(), text.end())},
          {"B.BIN", std::vector<uint8_t>(100, 7)}};
}

const FolderKind kKind{"a test folder", {"A.TXT", "B.BIN"}, "", nullptr};

std::string Read(const fs::path& folder, const std::string& name) {
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!ReadFolderFile(folder.string(), name, bytes, reason)) return "refused: " + reason;
  return std::string(bytes.begin(), bytes.end());
}

class WholeFolderTest : public test::QuazmirTest {
 protected:
  fs::path Slot() const { return DrivePath("slot1"); }
  bool Write(const std::string& text, std::string& reason) {
    return WriteWholeFolder(Slot().string(), Files(text), kKind, reason);
  }
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(driveC_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
};

TEST_F(WholeFolderTest, ANewFolderReplacesTheOldOneWhole) {
  std::string reason;
  ASSERT_TRUE(Write("old", reason)) << reason;
  ASSERT_TRUE(Write("new", reason)) << reason;
  EXPECT_EQ(Read(Slot(), "A.TXT"), "new");
  EXPECT_EQ(Read(Slot(), "B.BIN").size(), 100u);
  EXPECT_EQ(Listing(), std::vector<std::string>{"slot1"});
}

TEST_F(WholeFolderTest, AFailingHostCallKeepsTheOldFolder) {
  struct Case {
    HostCall call;
    int32_t nth;
    int error;
  };
  const Case cases[] = {
      {HostCall::Open, 2, EMFILE},  // the second file
      {HostCall::Write, 1, ENOSPC}, {HostCall::Write, 2, EIO},
      {HostCall::Sync, 1, EIO},  // the first file's flush
      {HostCall::Sync, 3, EIO},  // the folder's
      {HostCall::Close, 2, EIO},
  };
  std::string reason;
  ASSERT_TRUE(Write("old", reason)) << reason;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.call)) + " " + std::to_string(c.nth));
    ArmHostError(HostError{c.call, c.nth, c.error});
    reason.clear();
    EXPECT_FALSE(Write("new", reason));
    ClearHostErrors();
    EXPECT_NE(reason.find(std::strerror(c.error)), std::string::npos) << reason;
    EXPECT_EQ(Read(Slot(), "A.TXT"), "old");
    EXPECT_EQ(Listing(), std::vector<std::string>{"slot1"});
  }
}

// A folder in the way that cannot be listed is never taken for one of the
// kind: the write is refused with the host's reason and the folder stays.
TEST_F(WholeFolderTest, AFolderThatCannotBeListedIsNotReplaced) {
  std::string reason;
  ASSERT_TRUE(Write("old", reason)) << reason;
  ArmHostError(HostError{HostCall::List, 1, EIO});
  EXPECT_FALSE(Write("new", reason));
  ClearHostErrors();
  EXPECT_EQ(reason, std::string("slot1 cannot be listed: ") + std::strerror(EIO));
  EXPECT_EQ(Read(Slot(), "A.TXT"), "old");
  EXPECT_EQ(Listing(), std::vector<std::string>{"slot1"});
}

// The folders above are made as their path gives them, and a folder below
// as a level of its own: a refusal of either is said, and nothing is made.
TEST_F(WholeFolderTest, AFolderBelowThatCannotBeMadeIsRefused) {
  const std::string base = DrivePath("data/quazmir").string();
  const auto refused = [&base](const HostError& error, const std::string& expected) {
    SCOPED_TRACE(expected);
    ArmHostError(error);
    std::string reason;
    EXPECT_FALSE(OpenFolderBelow(base, "saves", true, reason).valid());
    ClearHostErrors();
    EXPECT_EQ(reason, expected);
    EXPECT_FALSE(fs::exists(fs::path(base) / "saves"));
  };
  refused({HostCall::MakePath, 1, EACCES, "data", FaultSpan::UntilCleared}, "there is no " + base);
  refused({HostCall::Open, 1, EACCES, "saves"}, std::string("saves: ") + std::strerror(EACCES));
  std::string reason;
  EXPECT_TRUE(OpenFolderBelow(base, "saves", true, reason).valid()) << reason;
  EXPECT_TRUE(fs::is_directory(fs::path(base) / "saves"));
}

// A folder that is not there is told from one refused for another reason
// by its kind, whatever the words.
TEST_F(WholeFolderTest, AMissingFolderIsKnownFromOtherRefusals) {
  const std::string base = DrivePath("data").string();
  fs::create_directory(base);
  std::ofstream(fs::path(base) / "file") << "x";
  fs::create_directory_symlink(DrivePath("elsewhere"), fs::path(base) / "link");
  struct Case {
    std::string base;
    std::string name;
    bool missing;
  };
  const Case cases[] = {
      {DrivePath("nowhere").string(), "saves", true},  // the base is missing
      {base, "saves", true},                           // the level below is
      {base, "file", false},
      {base, "link", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base + " " + c.name);
    std::string reason;
    const OwnFolder folder = OpenFolderBelow(c.base, c.name, false, reason);
    EXPECT_FALSE(folder.valid());
    EXPECT_EQ(folder.missing(), c.missing) << reason;
  }
  std::string reason;
  ArmHostError({HostCall::Open, 1, EACCES, "saves"});
  EXPECT_FALSE(OpenFolderBelow(base, "saves", false, reason).missing()) << reason;
  ClearHostErrors();
  const OwnFolder data = OwnFolder::Open(base, reason);
  ASSERT_TRUE(data.valid()) << reason;
  EXPECT_TRUE(data.Enter("saves", false, reason).missing());
  EXPECT_FALSE(data.Enter("saves", true, reason).missing());
}

// The last step, the parent's flush: the new folder is in place, but the
// write is refused, in words that say both.
TEST_F(WholeFolderTest, AParentThatCannotBeFlushedFailsTheWrite) {
  std::string reason;
  ASSERT_TRUE(Write("old", reason)) << reason;
  ArmHostError(HostError{HostCall::Sync, 4, EIO});  // after the two files' and the folder's
  EXPECT_FALSE(Write("new", reason));
  ClearHostErrors();
  EXPECT_EQ(reason, std::string("it is written, but its folder cannot be flushed to the disk: ") +
                        std::strerror(EIO));
  EXPECT_EQ(Read(Slot(), "A.TXT"), "new");
  EXPECT_EQ(Listing(), std::vector<std::string>{"slot1"});
}

// Slashes after a folder's name still name that folder; a path of slashes
// alone names none.
TEST_F(WholeFolderTest, TrailingSlashesNameTheFolderItself) {
  std::string reason;
  ASSERT_TRUE(WriteWholeFolder(Slot().string() + "//", Files("slashed"), kKind, reason)) << reason;
  EXPECT_EQ(Read(Slot(), "A.TXT"), "slashed");
  EXPECT_EQ(Read(Slot().string() + "/", "A.TXT"), "slashed");
  EXPECT_EQ(Listing(), std::vector<std::string>{"slot1"});
  EXPECT_FALSE(WriteWholeFolder("/", Files("root"), kKind, reason));
  EXPECT_EQ(reason, "it names no folder");
}

// Where the file system refuses the exchange, the old folder steps aside as
// slot1.old and goes once the new one is in place; a failure of the second
// rename puts the old one back.
TEST_F(WholeFolderTest, WithoutTheExchangeTheOldFolderStepsAside) {
  std::string reason;
  ASSERT_TRUE(Write("old", reason)) << reason;
  ArmHostError(HostError{HostCall::Rename, 1, EINVAL});
  EXPECT_TRUE(Write("new", reason)) << reason;
  ClearHostErrors();
  EXPECT_EQ(Read(Slot(), "A.TXT"), "new");
  EXPECT_EQ(Listing(), std::vector<std::string>{"slot1"});
  ArmHostError(HostError{HostCall::Rename, 1, EINVAL});
  ArmHostError(HostError{HostCall::Rename, 3, EIO});
  EXPECT_FALSE(Write("newer", reason));
  ClearHostErrors();
  EXPECT_EQ(Read(Slot(), "A.TXT"), "new");
  EXPECT_EQ(Listing(), std::vector<std::string>{"slot1"});
}

TEST_F(WholeFolderTest, ALinkInPlaceOfTheFolderIsRefusedAndLeft) {
  fs::create_directory(DrivePath("elsewhere"));
  fs::create_directory_symlink(DrivePath("elsewhere"), Slot());
  std::string reason;
  EXPECT_FALSE(Write("new", reason));
  EXPECT_EQ(reason, "slot1 is a symbolic link");
  EXPECT_TRUE(fs::is_symlink(Slot()));
  EXPECT_TRUE(fs::is_empty(DrivePath("elsewhere")));
  EXPECT_EQ(Read(Slot(), "A.TXT"), "refused: slot1 is a symbolic link");
  // A file in the folder that is a link is not read through either.
  fs::remove(Slot());
  ASSERT_TRUE(Write("old", reason)) << reason;
  fs::remove(Slot() / "A.TXT");
  fs::create_symlink(Slot() / "B.BIN", Slot() / "A.TXT");
  EXPECT_EQ(Read(Slot(), "A.TXT"), "refused: A.TXT is a symbolic link");
}

TEST_F(WholeFolderTest, WhatAStopLeftIsFinishedOrUndone) {
  std::string reason;
  // Stopped between the two renames: the old folder goes back in place and
  // the new one, never swapped in, goes.
  ASSERT_TRUE(Write("old", reason)) << reason;
  fs::rename(Slot(), DrivePath("slot1.old"));
  fs::create_directory(DrivePath("slot1.new"));
  EXPECT_TRUE(SettleFolder(Slot().string(), kKind, reason)) << reason;
  EXPECT_EQ(Read(Slot(), "A.TXT"), "old");
  EXPECT_EQ(Listing(), std::vector<std::string>{"slot1"});
  // Stopped after the swap: the old one, left beside it, goes.
  fs::copy(Slot(), DrivePath("slot1.old"));
  EXPECT_TRUE(SettleFolder(Slot().string(), kKind, reason)) << reason;
  EXPECT_EQ(Listing(), std::vector<std::string>{"slot1"});
  EXPECT_EQ(Read(Slot(), "A.TXT"), "old");
}

// Only a folder is ever left at the ".new" name: a file or a link there is
// not removed, and the reason names it.
TEST_F(WholeFolderTest, AFileOrALinkAtTheNewNameIsLeftAndNamed) {
  std::ofstream(DrivePath("target")) << "kept";
  const auto plantFile = [this] { std::ofstream(DrivePath("slot1.new")) << "mine"; };
  const auto plantLink = [this] {
    fs::create_symlink(DrivePath("target"), DrivePath("slot1.new"));
  };
  struct Case {
    const char* name;
    std::function<void()> plant;
    const char* refusal;
  };
  const Case cases[] = {
      {"a file", plantFile, "slot1.new is in the way: it is not a folder"},
      {"a link", plantLink, "slot1.new is in the way: it is a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(DrivePath("slot1.new"));
    c.plant();
    std::string reason;
    EXPECT_FALSE(Write("new", reason));
    EXPECT_EQ(reason, c.refusal);
    EXPECT_FALSE(SettleFolder(Slot().string(), kKind, reason));
    EXPECT_EQ(reason, c.refusal);
    EXPECT_TRUE(fs::is_symlink(DrivePath("slot1.new")) ||
                fs::is_regular_file(DrivePath("slot1.new")));
    EXPECT_FALSE(fs::exists(Slot()));
  }
  std::ifstream kept(DrivePath("target"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
}

// Only an absent folder, an empty one or one of the kind with its marker
// is replaced; anything else is refused with nothing in it changed.
TEST_F(WholeFolderTest, OnlyAFolderOfItsKindIsReplaced) {
  const FolderKind kind{
      "a saved thing", {"MARK.TXT", "DATA.BIN"}, "MARK.TXT", [](std::string_view line) {
        return line == "mark 1";
      }};
  const std::vector<FolderFile> files = {{"MARK.TXT", {'m', 'a', 'r', 'k', ' ', '1', '\n'}},
                                         {"DATA.BIN", {1, 2, 3}}};
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> held;  // a name, its bytes ("/" a folder)
    const char* refusal;                                    // "" when it is replaced
  };
  const Case cases[] = {
      {"absent", {}, ""},
      {"a save", {{"MARK.TXT", "mark 1\nmore"}, {"DATA.BIN", "x"}}, ""},
      {"a file of the user's",
       {{"MARK.TXT", "mark 1\n"}, {"notes.txt", "mine"}},
       "slot1 is not a saved thing"},
      {"no marker", {{"DATA.BIN", "x"}}, "slot1 is not a saved thing"},
      {"another first line", {{"MARK.TXT", "mark 2\n"}}, "slot1 is not a saved thing"},
      {"a marker without its line end", {{"MARK.TXT", "mark 1"}}, "slot1 is not a saved thing"},
      {"a folder of a kind's name",
       {{"MARK.TXT", "mark 1\n"}, {"DATA.BIN", "/"}},
       "slot1 is not a saved thing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Slot());
    if (std::string(c.name) != "absent") fs::create_directory(Slot());
    for (const auto& [name, bytes] : c.held) {
      if (bytes == "/") {
        fs::create_directory(Slot() / name);
      } else {
        std::ofstream(Slot() / name, std::ios::binary) << bytes;
      }
    }
    std::string reason;
    const bool written = WriteWholeFolder(Slot().string(), files, kind, reason);
    EXPECT_EQ(reason, c.refusal);
    EXPECT_EQ(written, std::string(c.refusal).empty());
    if (!written) {
      for (const auto& [name, bytes] : c.held) {
        EXPECT_EQ(bytes == "/" ? "/" : Read(Slot(), name), bytes) << name;
      }
    } else {
      EXPECT_EQ(Read(Slot(), "DATA.BIN"), "\x01\x02\x03");
    }
    EXPECT_EQ(Listing(), std::vector<std::string>{"slot1"});
  }
  // An empty folder is replaced too.
  fs::remove_all(Slot());
  fs::create_directory(Slot());
  std::string reason;
  EXPECT_TRUE(WriteWholeFolder(Slot().string(), files, kind, reason)) << reason;
}

}  // namespace
}  // namespace quazmir
