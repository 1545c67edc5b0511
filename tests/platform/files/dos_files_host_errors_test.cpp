// The file layer under host errors: each row makes one system call fail
// with an errno value, as the kernel would, and checks the code the program
// hears, what the operation returns and what is left on the disk.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/file_faults.h"
#include "support/platform/fixture.h"

namespace quazmir {
namespace {

std::vector<int16_t> raised;
void Record(int16_t code) { raised.push_back(code); }

std::span<const uint8_t> Text(const char* text) {
  return {reinterpret_cast<const uint8_t*>(text), std::strlen(text)};
}

// The operations of the rows, each on the file F.BIN of drive C.
bool OpenNew() { return OpenFile(1, "F.BIN", FileMode::Binary); }
bool OpenScratch() { return OpenScratchFile(1, "F.BIN"); }
bool OpenThenWrite() { return OpenNew() && PutBytes(1, 1, Text("new")); }
bool OpenThenRead() {
  uint8_t three[3] = {};
  return OpenFile(1, "F.BIN", FileMode::Input) && GetBytes(1, 1, three);
}
bool OpenThenStoreRead() {
  uint8_t three[3] = {};
  return OpenNew() && GetBytesOrZero(1, 1, three);
}
bool OpenThenClose() { return OpenNew() && CloseFile(1); }
bool Delete() { return DeleteFile("F.BIN"); }
bool EnterFolder() { return ChangeDirectory("SUB"); }
bool OpenInOtherCase() { return OpenFile(1, "f.bin", FileMode::Input); }
bool CheckCreate() { return CheckCanCreateFiles(); }
// A file the host lets the user read but not write: the open succeeds
// read-only, its bytes read, and a write is refused with 75.
bool OpenReadOnlyFallback() {
  uint8_t three[3] = {};
  return OpenNew() && GetBytes(1, 1, three) && std::memcmp(three, "old", 3) == 0 &&
         !PutBytes(1, 1, Text("new"));
}

// The host error of a row, on any file or on the one named.
struct ArmedError {
  HostCall call;
  int32_t nth;
  int error;
  const char* file = "";
  FaultSpan span = FaultSpan::Once;
};

struct HostErrorRow {
  const char* what;
  ArmedError error;
  bool existing;  // F.BIN holds "old" before the operation
  bool (*operation)();
  bool succeeds;
  std::vector<int16_t> codes;  // what the error handler hears
  const char* left;            // F.BIN afterwards, nullptr for absent
};

constexpr const char* kOld = "old";
constexpr auto kAlways = FaultSpan::UntilCleared;

const HostErrorRow kRows[] = {
    // Opening a file that is not there yet creates it.
    {"create EACCES", {HostCall::Open, 1, EACCES}, false, OpenNew, false, {75}, nullptr},
    {"create EROFS", {HostCall::Open, 1, EROFS}, false, OpenNew, false, {75}, nullptr},
    {"create ENOSPC", {HostCall::Open, 1, ENOSPC}, false, OpenNew, false, {61}, nullptr},
    {"create EDQUOT", {HostCall::Open, 1, EDQUOT}, false, OpenNew, false, {61}, nullptr},
    {"create EMFILE", {HostCall::Open, 1, EMFILE}, false, OpenNew, false, {67}, nullptr},
    {"create ENOTDIR", {HostCall::Open, 1, ENOTDIR}, false, OpenNew, false, {76}, nullptr},
    {"open EISDIR", {HostCall::Open, 1, EISDIR}, true, OpenNew, false, {75}, kOld},
    {"open ELOOP", {HostCall::Open, 1, ELOOP}, true, OpenNew, false, {75}, kOld},
    // Read-write refused, read-only allowed: the file opens for reading.
    {"read-only EROFS", {HostCall::Open, 1, EROFS}, true, OpenReadOnlyFallback, true, {75}, kOld},
    {"read-only EACCES", {HostCall::Open, 1, EACCES}, true, OpenReadOnlyFallback, true, {75}, kOld},
    // A kernel that refuses O_NOATIME (a file of another owner) gets the
    // plain open; refused that too, the open fails.
    {"scratch EPERM once", {HostCall::Open, 1, EPERM, "F.BIN"}, false, OpenScratch, true, {}, ""},
    {"scratch EPERM kept",
     {HostCall::Open, 1, EPERM, "F.BIN", kAlways},
     false,
     OpenScratch,
     false,
     {75},
     nullptr},
    {"write ENOSPC", {HostCall::Write, 1, ENOSPC}, true, OpenThenWrite, false, {61}, kOld},
    {"write EDQUOT", {HostCall::Write, 1, EDQUOT}, true, OpenThenWrite, false, {61}, kOld},
    {"write EROFS", {HostCall::Write, 1, EROFS}, true, OpenThenWrite, false, {75}, kOld},
    {"write EIO", {HostCall::Write, 1, EIO}, true, OpenThenWrite, false, {57}, kOld},
    {"read EIO", {HostCall::Read, 1, EIO}, true, OpenThenRead, false, {57}, kOld},
    {"store read EISDIR", {HostCall::Read, 1, EISDIR}, true, OpenThenStoreRead, false, {75}, kOld},
    {"close EIO", {HostCall::Close, 1, EIO}, true, OpenThenClose, false, {57}, kOld},
    {"close ENOSPC", {HostCall::Close, 1, ENOSPC}, true, OpenThenClose, false, {61}, kOld},
    {"delete EROFS", {HostCall::Unlink, 1, EROFS}, true, Delete, false, {75}, kOld},
    {"delete EACCES", {HostCall::Unlink, 1, EACCES}, true, Delete, false, {75}, kOld},
    {"delete ENOTDIR", {HostCall::Unlink, 1, ENOTDIR}, true, Delete, false, {76}, kOld},
    {"enter ENOTDIR", {HostCall::Stat, 1, ENOTDIR, "SUB"}, true, EnterFolder, false, {76}, kOld},
    {"enter EACCES", {HostCall::Stat, 1, EACCES, "SUB"}, true, EnterFolder, false, {75}, kOld},
    {"enter no search", {HostCall::Access, 1, EACCES}, true, EnterFolder, false, {75}, kOld},
    {"check EROFS", {HostCall::Access, 1, EROFS}, false, CheckCreate, false, {75}, nullptr},
    {"check EACCES", {HostCall::Access, 1, EACCES}, false, CheckCreate, false, {75}, nullptr},
    // A folder that cannot be looked at is not searched for the name in
    // another letter case, so the file is not found there.
    {"folder stat EACCES", {HostCall::Stat, 1, EACCES}, true, OpenInOtherCase, false, {53}, kOld},
    {"folder list EIO", {HostCall::List, 1, EIO}, true, OpenInOtherCase, false, {53}, kOld},
    // The length a checked read needs; the installation folder a scratch
    // file is opened in, whose refusal no plain open mends.
    {"length EIO", {HostCall::Fstat, 1, EIO, "F.BIN"}, true, OpenThenRead, false, {57}, kOld},
    {"folder open EPERM", {HostCall::Open, 1, EPERM}, false, OpenScratch, false, {75}, nullptr},
};

class DosFilesHostErrorsTest : public test::QuazmirTest {
 protected:
  void SetUp() override {
    QuazmirTest::SetUp();
    raised.clear();
    InstallErrorHandler(Record);
    std::filesystem::create_directories(DrivePath("SUB"));
  }

  std::optional<std::string> Left() const {
    std::ifstream in(DrivePath("F.BIN"), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(DosFilesHostErrorsTest, EachHostErrorGivesItsCodeAndLeavesTheDiskAsSaid) {
  for (const HostErrorRow& row : kRows) {
    ResetFiles();
    SetDriveCRoot(driveC_.string());
    raised.clear();
    InstallErrorHandler(Record);
    std::filesystem::remove(DrivePath("F.BIN"));
    if (row.existing) std::ofstream(DrivePath("F.BIN"), std::ios::binary) << kOld;
    ArmHostError({row.error.call, row.error.nth, row.error.error, row.error.file, row.error.span});
    EXPECT_EQ(row.operation(), row.succeeds) << row.what;
    EXPECT_EQ(raised, row.codes) << row.what;
    ClearFileFaults();
    ResetFiles();
    EXPECT_EQ(Left(), row.left != nullptr ? std::optional<std::string>(row.left) : std::nullopt)
        << row.what;
  }
}

// The read-only open is tried only for a file that is still there when the
// read-write open has been refused.
TEST_F(DosFilesHostErrorsTest, AFileGoneAfterTheRefusedOpenIsNotOpenedReadOnly) {
  std::ofstream(DrivePath("F.BIN"), std::ios::binary) << kOld;
  ArmHostError({HostCall::Open, 1, EACCES, "F.BIN"});
  ArmHostError({HostCall::Access, 2, ENOENT, "F.BIN"});  // the first asks whether to create it
  EXPECT_FALSE(OpenNew());
  EXPECT_EQ(raised, std::vector<int16_t>{kErrorAccess});
}

// An armed error counts only the calls on its file: the calls by a name
// that holds it and those on a descriptor such a call opened.
TEST_F(DosFilesHostErrorsTest, AnErrorForOneFileLeavesTheOthersAlone) {
  ASSERT_TRUE(OpenFile(2, "OTHER.BIN", FileMode::Binary));
  ArmHostError({HostCall::Write, 2, ENOSPC, "F.BIN"});
  ASSERT_TRUE(OpenNew());
  EXPECT_TRUE(PutBytes(2, 1, Text("a")));
  EXPECT_TRUE(PutBytes(1, 1, Text("1")));
  EXPECT_TRUE(PutBytes(2, 1, Text("b")));
  EXPECT_FALSE(PutBytes(1, 2, Text("2")));
  EXPECT_TRUE(PutBytes(1, 3, Text("3")));
  EXPECT_EQ(raised, std::vector<int16_t>{kErrorDiskFull});
  EXPECT_EQ(LastFileFailure().name, "C:\\F.BIN");
}

}  // namespace
}  // namespace quazmir
