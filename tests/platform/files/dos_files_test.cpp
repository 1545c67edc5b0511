// The file services of dos_files.h as a whole, whichever file of
// src/platform/files/ holds each: handles and I/O, records, names and drives,
// directories and the lock, scratch files, and the codes of their failures.
#include "platform/files/dos_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/file_faults.h"
#include "platform/host/host.h"
#include "platform/host/program_end.h"
#include "platform/vga/display.h"
#include "support/platform/fixture.h"
#include "support/platform/scripted_host.h"

namespace quazmir {
namespace {

// The tests built on DosFilesTest call the file layer through numbered handles, then check what
// the call returned, which codes the error handler heard and what lies on the host disk. Record
// appends each code to the shared list raised, which SetUp empties before each test, so an
// expected list holds only that test's own failures. WriteHostFile and ReadHostFile reach the disk
// without passing through the layer, so they can plant files and check results independently.
// Faults are armed before the calls they are meant to hit, since the count of operations runs on
// from there. Tests that need another handler install it after SetUp has installed Record.
std::vector<int16_t> raised;
void Record(int16_t code) { raised.push_back(code); }
// Leaves the handler by throwing ProgramEnd with the code as its status, so the failing file call
// unwinds instead of returning false.
void EndAtOnce(int16_t code) { EndProgram(code); }

// A file that cannot be opened reads as an empty string, the same as an empty file; where the
// difference matters, the tests ask whether the path exists.
std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes the parent folders first, so "GAMES/FOUR.BIN" needs no set-up of its own. Old contents are
// replaced, and the temporary stream closes at the end of its statement, so the bytes are there
// for the next line.
void WriteHostFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

class DosFilesTest : public test::QuazmirTest {
 protected:
  // The list raised is global and outlives the fixture object; without the clear, codes from one
  // test would show up in the next test's list.
  void SetUp() override {
    QuazmirTest::SetUp();
    raised.clear();
    InstallErrorHandler(Record);
  }
  // A view of the text without its terminating zero, not a copy. The length comes from strlen, so
  // data with a zero byte inside would be cut short there.
  std::span<const uint8_t> Bytes(const char* text) {
    return {reinterpret_cast<const uint8_t*>(text), std::strlen(text)};
  }
};

// Traces one file through overlapping writes: "ABCD" at 1, then "x" at 3 gives "ABxD", and "Z" at
// 7 leaves positions 5 and 6 as the gap.
TEST_F(DosFilesTest, PositionsCountFromOne) {
  ASSERT_TRUE(OpenFile(1, "DATA.BIN", FileMode::Binary));
  EXPECT_EQ(FileLength(1), 0);
  EXPECT_TRUE(PutBytes(1, 1, Bytes("ABCD")));
  EXPECT_TRUE(PutBytes(1, 3, Bytes("x")));
  // A write past the end extends the file; the gap reads as zeros.
  EXPECT_TRUE(PutBytes(1, 7, Bytes("Z")));
  EXPECT_EQ(FileLength(1), 7);
  uint8_t two[2] = {};
  EXPECT_TRUE(GetBytes(1, 2, two));
  EXPECT_EQ(two[0], 'B');
  EXPECT_EQ(two[1], 'x');
  ASSERT_TRUE(CloseFile(1));
  // The explicit length 7 keeps the two zeros in the expected string; built from the literal alone
  // it would stop after "ABxD".
  EXPECT_EQ(ReadHostFile(DrivePath("DATA.BIN")), std::string("ABxD\0\0Z", 7));
  EXPECT_TRUE(raised.empty());
}

TEST_F(DosFilesTest, BinaryOpenKeepsAnExistingFile) {
  WriteHostFile(DrivePath("KEEP.BIN"), "contents");
  ASSERT_TRUE(OpenFile(2, "KEEP.BIN", FileMode::Binary));
  // "contents" is eight bytes; an open that truncated would give 0 here.
  EXPECT_EQ(FileLength(2), 8);
}

TEST_F(DosFilesTest, ScratchFilesOpenLikeBinaryWithoutAccessTimes) {
  WriteHostFile(DrivePath("KEPT.TMP"), "kept");
  // The lower-case name has to find KEPT.TMP; a second file created beside it would have length 0,
  // not 4.
  ASSERT_TRUE(OpenScratchFile(11, "kept.tmp"));
  ASSERT_TRUE(OpenScratchFile(12, "NEW.TMP"));
  // The contrast: a file from the ordinary open must not carry the flag, or the check would prove
  // nothing about scratch files.
  ASSERT_TRUE(OpenFile(1, "FONT.BIN", FileMode::Binary));
  EXPECT_TRUE(test::OpenWithoutAccessTimes(DrivePath("KEPT.TMP")));
  EXPECT_TRUE(test::OpenWithoutAccessTimes(DrivePath("NEW.TMP")));
  EXPECT_FALSE(test::OpenWithoutAccessTimes(DrivePath("FONT.BIN")));
  // Otherwise a byte file: contents kept, written and read by position.
  EXPECT_EQ(FileLength(11), 4);
  EXPECT_TRUE(PutBytes(12, 2, Bytes("ab")));
  // Filled with nines so that the zero expected for position 1, which was never written, must come
  // from the read and not from the initial value.
  uint8_t three[3] = {9, 9, 9};
  EXPECT_TRUE(GetBytesOrZero(12, 1, three));
  EXPECT_EQ(std::vector<uint8_t>(three, three + 3), (std::vector<uint8_t>{0, 'a', 'b'}));
  // Handle 12 still holds NEW.TMP, so this open is refused whatever the name.
  EXPECT_FALSE(OpenScratchFile(12, "OTHER.TMP"));
  EXPECT_EQ(raised, std::vector<int16_t>{kErrorAlreadyOpen});
}

// The set-up's way of recovering: from inside a failed open, the handler
// reopens the failed handle on another file, writes and reads it, and fails
// once more itself. The failed open disturbs none of it.
struct ReentryLog {
  // In the order heard: the failed open first, then the handler's own failed read.
  std::vector<int16_t> codes;
  // Copied inside the handler, because the later failure on handle 5 replaces the layer's record.
  std::string firstName;
  // Stays empty if the reopen, the write or the read inside the handler fails, which makes the
  // test's comparison fail too.
  std::string readBack;
};
// The handler is given nothing but a code, so it leaves its findings here for the test, which
// resets them before use.
ReentryLog reentry;

// Runs twice: once for the test's failed open, and once, nested, for the read on handle 5 that it
// makes fail itself.
void ReenterFileLayer(int16_t code) {
  reentry.codes.push_back(code);
  // Ends the recursion. The nested call comes from the failing read below; without this return
  // each such read would call the handler again without end.
  if (reentry.codes.size() > 1) return;
  reentry.firstName = LastFileFailure().name;
  const std::string answer = "C:\\NEW";
  std::vector<uint8_t> bytes(answer.begin(), answer.end());
  // Handle 1 is the one whose open has just failed. It can be reopened here only if the layer gave
  // it up before calling the handler.
  if (!OpenFile(1, "ANSWER.DAT", FileMode::Binary) || !PutBytes(1, 1, bytes)) return;
  std::vector<uint8_t> got(bytes.size());
  if (GetBytes(1, 1, got)) reentry.readBack.assign(got.begin(), got.end());
  uint8_t byte = 0;
  GetBytes(5, 1, std::span(&byte, 1));  // handle 5 is not open
}

TEST_F(DosFilesTest, TheHandlerMayReenterTheFileLayer) {
  reentry = {};
  InstallErrorHandler(ReenterFileLayer);
  // Still false, although the handler has meanwhile opened handle 1 on another file: the result
  // belongs to the open that was asked for.
  EXPECT_FALSE(OpenFile(1, "MISSING.BIN", FileMode::Input));
  EXPECT_EQ(reentry.codes, (std::vector<int16_t>{kErrorFileNotFound, kErrorBadFileName}));
  EXPECT_EQ(reentry.firstName, "C:\\MISSING.BIN");
  EXPECT_EQ(reentry.readBack, "C:\\NEW");
  // The record is the handler's own last failure.
  EXPECT_EQ(LastFileFailure().operation, FileOperation::Read);
  EXPECT_EQ(LastFileFailure().handle, 5);
  // Handle 1 is still the handler's file, open and in use.
  EXPECT_EQ(FileLength(1), 6);
  EXPECT_TRUE(CloseFile(1));
  EXPECT_EQ(ReadHostFile(DrivePath("ANSWER.DAT")), "C:\\NEW");
  EXPECT_EQ(reentry.codes.size(), 2u);
}

// Runs a table of refused operations against three open handles: 1 for bytes, 2 for input and 3
// for records. Each row must return false and raise exactly one code.
TEST_F(DosFilesTest, FailuresCarryTheirCodes) {
  WriteHostFile(DrivePath("FOUR.BIN"), "1234");
  std::filesystem::create_directories(DrivePath("FOLDER"));
  ASSERT_TRUE(OpenFile(1, "FOUR.BIN", FileMode::Binary));
  // The same file on a second handle, open for input, so that the rows that write to handle 2 meet
  // a file that may only be read.
  ASSERT_TRUE(OpenFile(2, "C:\\FOUR.BIN", FileMode::Input));
  ASSERT_TRUE(OpenFile(3, "REC.DAT", FileMode::Random));
  // The operation is a plain function pointer, so the rows' lambdas can capture nothing.
  struct Case {
    const char* what;
    bool (*operation)();
    int16_t code;
  };
  // Static because lambdas without captures can use only variables with static storage. FOUR.BIN
  // holds four bytes, so reading five from position 1 passes the end, as does reading one at
  // position 5.
  static uint8_t one[1];
  static uint8_t five[5];
  // Some rows are wrong in two ways and fix which check comes first. Writing at 0 on unopened
  // handle 9 gives the handle's code, so the handle is checked before the position; writing at 0
  // on input handle 2 gives the position's code, so the position is checked before the mode.
  // Handle 0 and handle kHandleCount are both refused, as the range ends one below the count.
  const Case cases[] = {
      {"read at position 0", [] { return GetBytes(1, 0, one); }, kErrorBadPosition},
      {"write at position -1", [] { return PutBytes(1, -1, one); }, kErrorBadPosition},
      {"zero-filling read at 0", [] { return GetBytesOrZero(1, 0, one); }, kErrorBadPosition},
      {"seek to 0", [] { return SeekFile(1, 0); }, kErrorBadPosition},
      {"record 0", [] { return PutRecordText(3, 0, "x"); }, kErrorBadPosition},
      {"read past the end", [] { return GetBytes(1, 1, five); }, kErrorPastEnd},
      {"read the byte after the end", [] { return GetBytes(1, 5, one); }, kErrorPastEnd},
      {"open twice", [] { return OpenFile(1, "OTHER.BIN", FileMode::Binary); }, kErrorAlreadyOpen},
      {"handle 0", [] { return OpenFile(0, "X.BIN", FileMode::Binary); }, kErrorBadFileName},
      {"handle 16", [] { return OpenFile(kHandleCount, "X.BIN", FileMode::Binary); },
       kErrorBadFileName},
      {"a handle not open", [] { return GetBytes(9, 1, one); }, kErrorBadFileName},
      {"a store read on a handle not open", [] { return GetBytesOrZero(9, 1, one); },
       kErrorBadFileName},
      {"a store write on a handle not open", [] { return PutBytes(9, 0, one); }, kErrorBadFileName},
      {"a store read on handle 16", [] { return GetBytesOrZero(kHandleCount, 1, one); },
       kErrorBadFileName},
      {"a store write on handle -1", [] { return PutBytes(-1, 1, one); }, kErrorBadFileName},
      {"an empty store read at 0", [] { return GetBytesOrZero(1, 0, {}); }, kErrorBadPosition},
      {"a write at 0 to an input file", [] { return PutBytes(2, 0, one); }, kErrorBadPosition},
      {"an empty name", [] { return OpenFile(9, "", FileMode::Binary); }, kErrorBadFileName},
      {"a wildcard", [] { return OpenFile(9, "*.NES", FileMode::Binary); }, kErrorBadFileName},
      {"input of a missing file", [] { return OpenFile(9, "NONE.NES", FileMode::Input); },
       kErrorFileNotFound},
      {"a missing folder", [] { return OpenFile(9, "NOWHERE\\X.BIN", FileMode::Binary); },
       kErrorPathNotFound},
      {"a drive that does not exist", [] { return OpenFile(9, "Q:\\X.BIN", FileMode::Binary); },
       kErrorPathNotFound},
      {"a folder opened as a file", [] { return OpenFile(9, "FOLDER", FileMode::Binary); },
       kErrorAccess},
      {"a write to an input file", [] { return PutBytes(2, 1, one); }, kErrorBadFileMode},
      {"a record text of 127 bytes", [] { return PutRecordText(3, 1, std::string(127, 'x')); },
       kErrorTextTooLong},
      {"a record on a byte file", [] { return PutRecordText(1, 1, "x"); }, kErrorBadFileMode},
      {"delete a missing file", [] { return DeleteFile("NONE.BIN"); }, kErrorFileNotFound},
      {"delete in a missing folder", [] { return DeleteFile("NOWHERE\\X.BIN"); },
       kErrorPathNotFound},
      {"delete an open file", [] { return DeleteFile("four.bin"); }, kErrorAlreadyOpen},
      {"change to a missing folder", [] { return ChangeDirectory("NOWHERE"); }, kErrorPathNotFound},
      {"change to an empty name", [] { return ChangeDirectory(""); }, kErrorPathNotFound},
      {"change to a file", [] { return ChangeDirectory("FOUR.BIN"); }, kErrorPathNotFound},
  };
  for (const Case& c : cases) {
    // Emptied for each row, so that a second code from one operation would show as a mismatch.
    raised.clear();
    EXPECT_FALSE(c.operation()) << c.what;
    EXPECT_EQ(raised, std::vector<int16_t>{c.code}) << c.what;
  }
  // None of the failures left a trace.
  EXPECT_FALSE(std::filesystem::exists(DrivePath("OTHER.BIN")));
  EXPECT_FALSE(std::filesystem::exists(DrivePath("X.BIN")));
  // Neither record 0 nor the text of 127 bytes wrote any part of a record to REC.DAT.
  EXPECT_EQ(FileLength(3), 0);
  EXPECT_EQ(ReadHostFile(DrivePath("FOUR.BIN")), "1234");
  EXPECT_EQ(CurrentDirectory(), "C:\\");
}

// An armed fault fires on the Nth operation of its kind only, takes the
// road of a real host failure, and is recorded with the file's full name.
TEST_F(DosFilesTest, ArmedFaultsFailTheNthOperationOfTheirKind) {
  WriteHostFile(DrivePath("GAMES/FOUR.BIN"), "1234");
  // Moves into a folder so that the recorded name has to be completed: "FOUR.BIN" must be reported
  // as C:\GAMES\FOUR.BIN.
  ASSERT_TRUE(ChangeDirectory("GAMES"));
  ASSERT_TRUE(OpenFile(1, "FOUR.BIN", FileMode::Binary));
  // Counts both kinds of read: GetBytes is the first, GetBytesOrZero the second and fails, and the
  // third succeeds again.
  ArmFileFault({FileOperation::Read, 2, kErrorDeviceIo});
  ArmFileFault({FileOperation::Write, 1, kErrorDiskFull});
  ArmFileFault({FileOperation::Delete, 1, kErrorAccess});
  ArmFileFault({FileOperation::Close, 1, kErrorDeviceIo});
  uint8_t two[2] = {};
  EXPECT_TRUE(GetBytes(1, 1, two));
  EXPECT_FALSE(GetBytesOrZero(1, 3, two));
  EXPECT_TRUE(GetBytes(1, 3, two));
  EXPECT_EQ(two[0], '3');
  EXPECT_FALSE(PutBytes(1, 1, two));
  // The same write repeated succeeds, since the fault was used up by the first attempt.
  EXPECT_TRUE(PutBytes(1, 1, two));
  EXPECT_EQ(raised, (std::vector<int16_t>{kErrorDeviceIo, kErrorDiskFull}));
  EXPECT_EQ(LastFileFailure().operation, FileOperation::Write);
  EXPECT_EQ(LastFileFailure().handle, 1);
  EXPECT_EQ(LastFileFailure().name, "C:\\GAMES\\FOUR.BIN");
  // A failed close still frees the handle.
  EXPECT_FALSE(CloseFile(1));
  EXPECT_FALSE(IsOpen(1));
  // Comes after the close, because deleting a file that is open is refused with kErrorAlreadyOpen
  // and would not show the armed code.
  EXPECT_FALSE(DeleteFile("four.bin"));
  EXPECT_TRUE(std::filesystem::exists(DrivePath("GAMES/FOUR.BIN")));
  EXPECT_EQ(LastFileFailure().operation, FileOperation::Delete);
  EXPECT_TRUE(DeleteFile("four.bin"));
  EXPECT_EQ(raised,
            (std::vector<int16_t>{kErrorDeviceIo, kErrorDiskFull, kErrorDeviceIo, kErrorAccess}));
}

// Refused creation of a new file is an access error, not a missing file:
// the check for an existing file after it must not hide the first error.
TEST_F(DosFilesTest, RefusedCreateKeepsTheFirstError) {
  ArmFileFault({FileOperation::Create, 1, kErrorAccess});
  EXPECT_FALSE(OpenFile(1, "NEW.BIN", FileMode::Binary));
  EXPECT_EQ(raised, std::vector<int16_t>{kErrorAccess});
  // The failure is recorded as a Create, although the caller asked for an open.
  EXPECT_EQ(LastFileFailure().operation, FileOperation::Create);
  EXPECT_EQ(LastFileFailure().name, "C:\\NEW.BIN");
  EXPECT_FALSE(std::filesystem::exists(DrivePath("NEW.BIN")));
  // An existing file that cannot be opened at all gives 75 as well.
  WriteHostFile(DrivePath("OLD.BIN"), "x");
  ArmFileFault({FileOperation::Open, 1, kErrorAccess});
  EXPECT_FALSE(OpenFile(1, "OLD.BIN", FileMode::Binary));
  EXPECT_EQ(raised, (std::vector<int16_t>{kErrorAccess, kErrorAccess}));
}

TEST_F(DosFilesTest, DirectoryThatRefusesEntryOrNewFilesGivesAccessErrors) {
  std::filesystem::create_directories(DrivePath("GAMES"));
  ArmFileFault({FileOperation::ChangeDirectory, 1, kErrorAccess});
  EXPECT_FALSE(ChangeDirectory("GAMES"));
  EXPECT_EQ(CurrentDirectory(), "C:\\");
  // The fault is spent, so the same change now succeeds, and the checks that follow run in GAMES.
  EXPECT_TRUE(ChangeDirectory("GAMES"));
  EXPECT_TRUE(CheckCanCreateFiles());
  ArmFileFault({FileOperation::Create, 1, kErrorAccess});
  EXPECT_FALSE(CheckCanCreateFiles());
  EXPECT_EQ(raised, (std::vector<int16_t>{kErrorAccess, kErrorAccess}));
  // CheckCanCreateFiles leaves nothing behind, whether it succeeds or is refused.
  EXPECT_TRUE(std::filesystem::is_empty(DrivePath("GAMES")));
}

// An flock lock belongs to the open file description, not to the process, so a second open of the
// folder in this same process stands in for another program.
TEST_F(DosFilesTest, DirectoryLockIsRefusedWhileAnotherHoldsIt) {
  std::filesystem::create_directories(DrivePath("GAMES"));
  ASSERT_TRUE(ChangeDirectory("GAMES"));
  const int other = open(DrivePath("GAMES").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(other, 0);
  // LOCK_NB makes a refused lock return at once; without it a conflict would hang the test.
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(LockCurrentDirectory().outcome, LockOutcome::HeldByAnother);
  // Closing the only descriptor of that open drops its lock, so the next attempt can succeed.
  close(other);
  EXPECT_EQ(LockCurrentDirectory().outcome, LockOutcome::Locked);
  // Now held here: another taker is refused, and nothing was created.
  const int again = open(DrivePath("GAMES").c_str(), O_RDONLY | O_DIRECTORY);
  EXPECT_NE(flock(again, LOCK_EX | LOCK_NB), 0);
  close(again);
  EXPECT_TRUE(std::filesystem::is_empty(DrivePath("GAMES")));
  EXPECT_TRUE(raised.empty());
}

// Any refusal but another holder fails closed, with the reason in words.
TEST_F(DosFilesTest, DirectoryLockFailsClosed) {
  std::filesystem::create_directories(DrivePath("GAMES"));
  ASSERT_TRUE(ChangeDirectory("GAMES"));
  // One refused step of taking the lock, the errno it gives and the words expected for it.
  struct Case {
    LockStep step;
    int error;
    const char* reason;
  };
  const Case cases[] = {
      {LockStep::Lock, ENOLCK, "the system has no locks left"},
      {LockStep::Lock, EOPNOTSUPP, "the file system does not support locks"},
      {LockStep::OpenDirectory, EACCES, "access denied"},
      {LockStep::OpenDirectory, EMFILE, "too many files are open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    ArmLockFailure(c.step, c.error);
    const DirectoryLock lock = LockCurrentDirectory();
    EXPECT_EQ(lock.outcome, LockOutcome::Failed);
    EXPECT_EQ(lock.reason, c.reason);
    // Not held after the failure: another taker gets it.
    const int other = open(DrivePath("GAMES").c_str(), O_RDONLY | O_DIRECTORY);
    // Would fail if the refused attempt had kept a lock on the folder. The close after it frees
    // the folder again for the next case.
    EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    close(other);
  }
  // With no failure armed any more the lock is granted, so the earlier refusals left nothing
  // stuck.
  EXPECT_EQ(LockCurrentDirectory().outcome, LockOutcome::Locked);
}

TEST_F(DosFilesTest, AFailedOperationHasNoEffectAndTheNextOneRuns) {
  WriteHostFile(DrivePath("FOUR.BIN"), "1234");
  ASSERT_TRUE(OpenFile(1, "FOUR.BIN", FileMode::Binary));
  uint8_t destination[6] = {9, 9, 9, 9, 9, 9};
  // Six bytes from position 2 would pass the end of a four-byte file. The buffer must keep its
  // nines, not receive the three bytes that are there.
  EXPECT_FALSE(GetBytes(1, 2, destination));
  EXPECT_EQ(std::vector<uint8_t>(destination, destination + 6), std::vector<uint8_t>(6, 9));
  ASSERT_TRUE(SeekFile(1, 3));
  EXPECT_FALSE(ReadNext(1, destination));
  EXPECT_EQ(destination[0], 9);
  // The seek to 3 puts the last position read at 2, one before the next byte, and the refused read
  // leaves it there. The two-byte read that follows therefore gets '3' and '4'.
  EXPECT_EQ(LastReadPosition(1), 2);  // a failed read consumes nothing
  EXPECT_TRUE(ReadNext(1, std::span<uint8_t>(destination, 2)));
  EXPECT_EQ(destination[0], '3');
  EXPECT_EQ(destination[1], '4');
  EXPECT_EQ(raised, (std::vector<int16_t>{kErrorPastEnd, kErrorPastEnd}));
}

TEST_F(DosFilesTest, AHandlerThatEndsTheProgramUnwinds) {
  InstallErrorHandler(EndAtOnce);
  try {
    OpenFile(1, "NONE.NES", FileMode::Input);
    // Reached only if OpenFile returns normally, that is, if the exception did not pass through
    // it.
    FAIL() << "the handler did not end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, kErrorFileNotFound);
  }
  // The exception left in the middle of the open, and the handle must not stay taken.
  EXPECT_FALSE(IsOpen(1));
}

TEST_F(DosFilesTest, WithoutAHandlerFailuresOnlyReturnFalse) {
  InstallErrorHandler(nullptr);
  EXPECT_FALSE(OpenFile(1, "NONE.NES", FileMode::Input));
}

// GetBytesOrZero adds to the read counter and PutBytes to the write counter, while GetBytes adds
// to neither. From position 2 of "ab" the read gives 'b' and two zeros.
TEST_F(DosFilesTest, StoreReadsZerosPastTheEndAndIsCounted) {
  WriteHostFile(DrivePath("ROM.TMP"), "ab");
  ASSERT_TRUE(OpenFile(11, "ROM.TMP", FileMode::Binary));
  uint8_t three[3] = {7, 7, 7};
  EXPECT_TRUE(GetBytesOrZero(11, 2, three));
  EXPECT_EQ(three[0], 'b');
  EXPECT_EQ(three[1], 0);
  EXPECT_EQ(three[2], 0);
  // Starting wholly past the end is no failure either: position 100 of a two-byte file reads as
  // zero.
  EXPECT_TRUE(GetBytesOrZero(11, 100, std::span<uint8_t>(three, 1)));
  EXPECT_EQ(three[0], 0);
  EXPECT_TRUE(PutBytes(11, 1, three));
  EXPECT_EQ(fileCounters.reads, 2);
  EXPECT_EQ(fileCounters.writes, 1);
  EXPECT_TRUE(raised.empty());
  // Other reads are not store accesses.
  uint8_t one[1];
  EXPECT_TRUE(GetBytes(11, 1, one));
  EXPECT_EQ(fileCounters.reads, 2);
}

TEST_F(DosFilesTest, StoreAccessesPumpTheHost) {
  test::ScriptedHost host;
  SetHost(&host);
  ASSERT_TRUE(OpenFile(1, "RAM.TMP", FileMode::Binary));
  uint8_t byte[1] = {1};
  // Positions run from 1 to 2048 and round again. Over 20000 writes the host must be pumped 2 to
  // 20 times, so the layer neither starves it nor pumps it at each access.
  for (int i = 0; i < 20000; ++i) PutBytes(1, 1 + i % 2048, byte);
  // The layer was given the address of a local object, so it is detached before that object goes
  // out of scope.
  SetHost(nullptr);
  EXPECT_GE(host.pumps, 2);
  EXPECT_LE(host.pumps, 20);
}

// Positions count from 1, so the four header bytes are 1 to 4 and '0' is at 5. After the seek to
// 10 the two bytes read are '5' and '6', and the last position is 11.
TEST_F(DosFilesTest, SequentialReadingTracksTheBytesConsumed) {
  // The literal is split because a hex escape takes all the hex digits that follow it; joined up,
  // the digits of the contents would become part of \x1a.
  WriteHostFile(DrivePath("CART.NES"),
                "NES\x1a"
                "0123456789");
  ASSERT_TRUE(OpenFile(4, "CART.NES", FileMode::Binary));
  EXPECT_EQ(LastReadPosition(4), 0);
  uint8_t four[4];
  ASSERT_TRUE(ReadNext(4, four));
  EXPECT_EQ(four[3], 0x1a);
  EXPECT_EQ(LastReadPosition(4), 4);
  ASSERT_TRUE(ReadNext(4, std::span<uint8_t>(four, 1)));
  EXPECT_EQ(four[0], '0');
  EXPECT_EQ(LastReadPosition(4), 5);
  ASSERT_TRUE(SeekFile(4, 10));
  ASSERT_TRUE(ReadNext(4, std::span<uint8_t>(four, 2)));
  EXPECT_EQ(four[0], '5');
  EXPECT_EQ(LastReadPosition(4), 11);
}

// A record is 128 bytes: a two-byte length, low byte first, then the text, which leaves room for
// 126 bytes. Record 2 therefore starts at byte offset 128.
TEST_F(DosFilesTest, RecordTextsAreALengthAndTheirBytes) {
  ASSERT_TRUE(OpenFile(1, "C:\\QUAZMIR.DAT", FileMode::Random));
  ASSERT_TRUE(PutRecordText(1, 1, "QUAZMIR Data File"));
  ASSERT_TRUE(PutRecordText(1, 2, "C:\\GAMES\\EMU"));
  EXPECT_EQ(FileLength(1), 256);
  std::string text;
  ASSERT_TRUE(GetRecordText(1, 2, text));
  EXPECT_EQ(text, "C:\\GAMES\\EMU");
  EXPECT_TRUE(PutRecordText(1, 2, std::string(126, 'y')));
  // One byte too many is refused outright, not cut to fit; the record still holds the 126 bytes
  // put before it.
  EXPECT_FALSE(PutRecordText(1, 2, std::string(127, 'n')));
  ASSERT_TRUE(GetRecordText(1, 2, text));
  EXPECT_EQ(text, std::string(126, 'y'));
  // A record past the end is an empty text.
  ASSERT_TRUE(GetRecordText(1, 5, text));
  EXPECT_EQ(text, "");
  ASSERT_TRUE(CloseFile(1));
  const std::string bytes = ReadHostFile(DrivePath("QUAZMIR.DAT"));
  // Still two records: reading record 5 did not lengthen the file.
  ASSERT_EQ(bytes.size(), 256u);
  // "QUAZMIR Data File" has 17 characters, so the length bytes are 17 and 0 and the text begins at
  // offset 2.
  EXPECT_EQ(bytes[0], 17);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes.substr(2, 17), "QUAZMIR Data File");
  EXPECT_EQ(bytes[128], 126);
  EXPECT_EQ(raised, std::vector<int16_t>{kErrorTextTooLong});
}

// A record file that is never written in place: each put makes the whole
// file anew beside it and renames it over the old one.
TEST_F(DosFilesTest, ReplacedFileIsWrittenWholeAndRenamedIntoPlace) {
  // One full record: the length 3, "one" and 123 zeros make 128 bytes. The explicit 5 keeps the
  // zero inside the literal.
  const std::string first = std::string("\x03\0one", 5) + std::string(123, '\0');
  WriteHostFile(DrivePath("REC.DAT"), first);
  WriteHostFile(DrivePath("VICTIM.TXT"), "the user's");
  // A leftover replacement that is a link is removed as a name.
  std::filesystem::create_symlink(DrivePath("VICTIM.TXT"), DrivePath("REC.DAT.new"));
  struct stat before;
  ASSERT_EQ(stat(DrivePath("REC.DAT").c_str(), &before), 0);
  ASSERT_TRUE(OpenReplacedFile(3, "rec.dat"));
  ASSERT_TRUE(PutRecordText(3, 2, "two"));
  struct stat after;
  ASSERT_EQ(stat(DrivePath("REC.DAT").c_str(), &after), 0);
  // A different inode number shows that another file now bears the name; writing in place would
  // have kept the old one.
  EXPECT_NE(after.st_ino, before.st_ino);
  const std::string second = std::string("\x03\0two", 5) + std::string(123, '\0');
  EXPECT_EQ(ReadHostFile(DrivePath("REC.DAT")), first + second);
  // Writing through the leftover link would have overwritten this file.
  EXPECT_EQ(ReadHostFile(DrivePath("VICTIM.TXT")), "the user's");
  // symlink_status looks at the name itself; asking about the path alone would follow a link to
  // its target.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(DrivePath("REC.DAT.new"))));
  // The handle reads the new file.
  std::string text;
  ASSERT_TRUE(GetRecordText(3, 2, text));
  EXPECT_EQ(text, "two");

  // A put that fails, injected or on the host's way (a folder where the
  // replacement goes), leaves the file whole and no replacement behind.
  ArmFileFault({FileOperation::Write, 1, kErrorDiskFull});
  EXPECT_FALSE(PutRecordText(3, 1, "lost"));
  // The folder bears the replacement's name, so this put meets a real host refusal, heard as
  // kErrorAccess, after the injected kErrorDiskFull.
  std::filesystem::create_directory(DrivePath("REC.DAT.new"));
  EXPECT_FALSE(PutRecordText(3, 1, "lost"));
  EXPECT_EQ(ReadHostFile(DrivePath("REC.DAT")), first + second);
  std::filesystem::remove(DrivePath("REC.DAT.new"));
  ASSERT_TRUE(CloseFile(3));

  // A read-only file of the user's is read, never replaced.
  std::filesystem::permissions(DrivePath("REC.DAT"), std::filesystem::perms::owner_read);
  // The open succeeds on the read-only file; it is the put that is refused.
  ASSERT_TRUE(OpenReplacedFile(3, "REC.DAT"));
  EXPECT_FALSE(PutRecordText(3, 1, "lost"));
  EXPECT_EQ(ReadHostFile(DrivePath("REC.DAT")), first + second);
  EXPECT_EQ(raised, (std::vector<int16_t>{kErrorDiskFull, kErrorAccess, kErrorAccess}));
}

TEST_F(DosFilesTest, ADamagedRecordLengthReadsAsEmpty) {
  std::string record(128, 'q');
  // With the next byte still 'q' (113), the stored length is 200 + 113 * 256 = 29128, far beyond
  // the 126 bytes a record can hold.
  record[0] = static_cast<char>(200);
  WriteHostFile(DrivePath("BAD.DAT"), record);
  ASSERT_TRUE(OpenFile(1, "BAD.DAT", FileMode::Random));
  // Starts non-empty to show that the call clears the text and does not merely leave it alone.
  std::string text = "old";
  ASSERT_TRUE(GetRecordText(1, 1, text));
  EXPECT_EQ(text, "");
}

TEST_F(DosFilesTest, NamesMatchWithoutRegardToCase) {
  WriteHostFile(DrivePath("Roms/Game.nes"), "game");
  ASSERT_TRUE(OpenFile(1, "ROMS\\GAME.NES", FileMode::Input));
  EXPECT_EQ(FileLength(1), 4);
  ASSERT_TRUE(OpenFile(2, "c:/roms/game.NES", FileMode::Binary));
  EXPECT_EQ(FileLength(2), 4);
  // The host path has the spelling found on the disk, not the one asked for.
  EXPECT_EQ(HostPath("roms\\GAME.NES"), DrivePath("Roms/Game.nes").string());
}

// Takes either separator, whichever comes last, even when both occur in one path. A path that ends
// in a separator has an empty name.
TEST(FileNamePartTest, TheNameAfterTheLastBackslashOrSlash) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"C:\\QUAZMIR\\PRGROM.tmp", "PRGROM.tmp"},
      {"/home/me/roms/GAME.NES", "GAME.NES"},
      {"c:/roms\\GAME.NES", "GAME.NES"},
      {"ROMS\\SET/GAME.NES", "GAME.NES"},
      {"GAME.NES", "GAME.NES"},
      {"C:\\", ""},
  };
  for (const auto& [full, name] : cases) EXPECT_EQ(FileNamePart(full), name) << full;
}

// The three names differ only in case, so the host's file system must tell case apart. Capitals
// come before small letters in byte order, which sorts them ABc, aBc, abc; "ABC" and "abC" match
// none exactly and both get ABc.
TEST_F(DosFilesTest, AnExactMatchWinsThenTheFirstInByteOrder) {
  WriteHostFile(DrivePath("abc"), "lower");
  WriteHostFile(DrivePath("aBc"), "mixed");
  WriteHostFile(DrivePath("ABc"), "upper");
  EXPECT_EQ(HostPath("aBc"), DrivePath("aBc").string());
  EXPECT_EQ(HostPath("ABC"), DrivePath("ABc").string());
  EXPECT_EQ(HostPath("abC"), DrivePath("ABc").string());
}

// The existing folder is matched without regard to case and keeps its own spelling, while the new
// file takes the letters it was given.
TEST_F(DosFilesTest, ACreatedFileKeepsTheNameAsGiven) {
  std::filesystem::create_directories(DrivePath("Quazmir"));
  ASSERT_TRUE(OpenFile(11, "QUAZMIR\\PRGROM.tmp", FileMode::Binary));
  EXPECT_TRUE(std::filesystem::exists(DrivePath("Quazmir/PRGROM.tmp")));
  ASSERT_TRUE(CloseFile(11));
  EXPECT_TRUE(DeleteFile("quazmir\\PRGROM.TMP"));
  EXPECT_FALSE(std::filesystem::exists(DrivePath("Quazmir/PRGROM.tmp")));
  EXPECT_TRUE(raised.empty());
}

TEST_F(DosFilesTest, AnUpperCasedUnixPathFindsTheFile) {
  WriteHostFile(DrivePath("home/me/roms/game.nes"), "nes!");
  std::string upper = DrivePath("home/me/roms/game.nes").string();
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char may hold.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_TRUE(OpenFile(1, upper, FileMode::Input));
  EXPECT_EQ(FileLength(1), 4);
}

// C is the fixture's folder and Z the root of the host. A letter with no folder, such as D, gives
// an empty path and raises no code.
TEST_F(DosFilesTest, DriveLettersMapToHostFolders) {
  EXPECT_EQ(HostPath("C:\\X.BIN"), DrivePath("X.BIN").string());
  EXPECT_EQ(HostPath("z:\\"), "/");
  EXPECT_EQ(HostPath("Z:\\TMP"), "/tmp");
  EXPECT_EQ(HostPath("D:\\X.BIN"), "");
  std::filesystem::create_directories(DrivePath("Games/Emu"));
  ASSERT_TRUE(ChangeDirectory("C:\\GAMES\\EMU"));
  EXPECT_EQ(CurrentDirectory(), "C:\\Games\\Emu");
  // The file need not exist: the current directory is put before the name, which stays as given.
  EXPECT_EQ(HostPath("FONT0000.DSF"), DrivePath("Games/Emu/FONT0000.DSF").string());
  EXPECT_EQ(HostPath("..\\A.BIN"), DrivePath("Games/A.BIN").string());
  EXPECT_EQ(HostPath("\\A.BIN"), DrivePath("A.BIN").string());
  ChangeDrive('z');
  EXPECT_EQ(CurrentDirectory(), "Z:\\");
  // Each drive keeps its own current directory.
  EXPECT_EQ(HostPath("C:FONT0000.DSF"), DrivePath("Games/Emu/FONT0000.DSF").string());
  // Not a drive letter, so the current drive stays Z.
  ChangeDrive('/');
  EXPECT_EQ(CurrentDirectory(), "Z:\\");
  ChangeDrive('c');
  EXPECT_EQ(CurrentDirectory(), "C:\\Games\\Emu");
  ChangeDrive('Q');
  EXPECT_EQ(CurrentDirectory(), "C:\\Games\\Emu");
  EXPECT_TRUE(raised.empty());
}

// The message for Q fills row 0 and moves the cursor to row 1. The cursor stays there afterwards,
// so neither the valid drive nor the slash prints anything.
TEST_F(DosFilesTest, AnUnknownDriveIsComplainedAboutAtTheCursor) {
  ChangeDrive('Q');
  EXPECT_EQ(TextRow(0).substr(0, kInvalidDriveMessage.size()), kInvalidDriveMessage);
  EXPECT_EQ(TextCursorRow(), 1);
  ChangeDrive('z');
  ChangeDrive('/');
  EXPECT_EQ(TextCursorRow(), 1);
  EXPECT_EQ(CurrentDirectory(), "Z:\\");
}

TEST_F(DosFilesTest, ChangingToAUnixPathMakesItCurrent) {
  std::filesystem::create_directories(DrivePath("Install"));
  std::string upper = DrivePath("INSTALL").string();
  ASSERT_TRUE(ChangeDirectory(upper));
  ASSERT_TRUE(OpenFile(1, "FONT0000.DSF", FileMode::Binary));
  EXPECT_TRUE(std::filesystem::exists(DrivePath("Install/FONT0000.DSF")));
  // A Unix path belongs to drive Z even when the folder also lies inside drive C, as it does here.
  EXPECT_EQ(CurrentDirectory().substr(0, 3), "Z:\\");
}

TEST_F(DosFilesTest, DriveCComesFromTheEnvironmentAndIsCreatedWhenNeeded) {
  const char* saved = std::getenv("QUAZMIR_DRIVE_C");
  // Copied at once, since the pointer from getenv may no longer be valid after setenv or unsetenv.
  const std::string savedValue = saved != nullptr ? saved : "";
  const std::filesystem::path folder = driveC_ / "made" / "here";
  setenv("QUAZMIR_DRIVE_C", folder.c_str(), 1);
  // After the reset the root is taken from the changed environment. The recorder is installed
  // again so that failures from here on are still heard.
  ResetFiles();
  InstallErrorHandler(Record);
  EXPECT_EQ(DriveCRoot(), folder.string());
  // Asking for the root creates nothing; the folders appear with the first file opened for
  // writing.
  EXPECT_FALSE(std::filesystem::exists(folder));
  ASSERT_TRUE(OpenFile(1, "C:\\QUAZMIR.DAT", FileMode::Random));
  EXPECT_TRUE(std::filesystem::exists(folder / "QUAZMIR.DAT"));

  unsetenv("QUAZMIR_DRIVE_C");
  const char* home = std::getenv("HOME");
  const std::string savedHome = home != nullptr ? home : "";
  // The folder need not exist, because only the path is worked out and no file is opened under it.
  setenv("HOME", "/nonexistent-home", 1);
  ResetFiles();
  EXPECT_EQ(DriveCRoot(), "/nonexistent-home/.local/share/quazmir/drive_c");
  // The environment is shared by the whole process, so it is put back for the tests that follow.
  setenv("HOME", savedHome.c_str(), 1);
  if (saved != nullptr) setenv("QUAZMIR_DRIVE_C", savedValue.c_str(), 1);
  EXPECT_TRUE(raised.empty());
}

TEST_F(DosFilesTest, FreeHandleIsTheLowestUnused) {
  EXPECT_EQ(FreeHandle(), 1);
  ASSERT_TRUE(OpenFile(1, "A.BIN", FileMode::Binary));
  ASSERT_TRUE(OpenFile(2, "B.BIN", FileMode::Binary));
  EXPECT_EQ(FreeHandle(), 3);
  ASSERT_TRUE(CloseFile(1));
  // The freed 1 is handed out again although 2 is still open: the lowest gap wins over the next
  // number up.
  EXPECT_EQ(FreeHandle(), 1);
  EXPECT_TRUE(CloseFile(1));  // closing a closed handle is allowed
  // The reset also closes handles still in use, here the one on B.BIN.
  ResetFiles();
  EXPECT_FALSE(IsOpen(2));
}

}  // namespace
}  // namespace quazmir
