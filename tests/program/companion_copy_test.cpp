#include "program/companion_copy.h"

#include <algorithm>
#include <cerrno>
#include <set>

#include "platform/files/dos_files.h"
#include "platform/files/file_faults.h"
#include "platform/vga/display.h"
#include "program/error_recovery.h"
#include "program/installation.h"
#include "support/program/program_fixture.h"
#include "toolkit/interface_palette.h"

namespace quazmir {
namespace {

namespace fs = std::filesystem;

constexpr int kSetUpDone = 42;

// The start of the main sequence up to the end of the set-up.
int CopyThenSetUp() {
  InstallErrorHandler(RecoverFromError);
  SetVideoMode(VideoMode::Vga640x480);
  SetInterfacePalette();
  CopyInstalledCompanionFiles();
  SetUpInstallation();
  return kSetUpDone;
}

// What lies in drive C or in the installation's data folder before the start.
enum class Planted {
  Nothing,
  NoDriveC,              // drive C's folder itself is not made yet
  FolderInOtherCase,     // drive C has "quazmir", an empty folder
  CompanionFileMissing,  // the data folder has no DEMO.NES
  LinkToFolder,          // C:\QUAZMIR is a link to a folder elsewhere
  DanglingLink,          // C:\QUAZMIR is a link to a name that does not exist
  InstalledFileIsLink,   // the data folder's QUAZMIR.BMP is a link
  DiskFullOnWrite,       // the first write of a copied file fails (ENOSPC)
  ListingFails,          // drive C cannot be listed (EIO)
  StagingRefused,        // the staging folder cannot be made (EACCES)
  RenameRefused,         // the staging folder cannot take its name (EACCES)
};

struct CopyCase {
  const char* name;
  Planted planted;
  bool copied;           // C:\QUAZMIR holds the companion files afterwards
  bool errorLine;        // one line on standard error says why nothing was copied
  const char* why = "";  // what that line says after the name of the folder
};

void PrintTo(const CopyCase& row, std::ostream* out) { *out << row.name; }

class CompanionCopyTest : public test::ProgramTest, public ::testing::WithParamInterface<CopyCase> {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    driveC = driveC_ / "drive_c";
    installed = driveC_ / "prefix" / "share" / "quazmir";
    elsewhere = driveC_ / "elsewhere";
    fs::create_directories(installed);
    for (std::string_view name : kCompanionFiles) {
      fs::copy_file(fs::path(QUAZMIR_COMPANION_DIR) / name, installed / name);
    }
    fs::create_directories(elsewhere);
    fs::create_directories(driveC);
    SetDriveCRoot(driveC.string());
    companionCopy.installedFolder = installed.string();
  }

  void Plant(Planted planted) {
    switch (planted) {
      case Planted::Nothing:
        break;
      case Planted::NoDriveC:
        fs::remove(driveC);
        break;
      case Planted::FolderInOtherCase:
        fs::create_directory(driveC / "quazmir");
        break;
      case Planted::CompanionFileMissing:
        fs::remove(installed / "DEMO.NES");
        break;
      case Planted::LinkToFolder:
        fs::create_directory_symlink(elsewhere, driveC / "QUAZMIR");
        break;
      case Planted::DanglingLink:
        fs::create_directory_symlink(elsewhere / "made", driveC / "QUAZMIR");
        break;
      case Planted::InstalledFileIsLink:
        fs::rename(installed / "QUAZMIR.BMP", elsewhere / "QUAZMIR.BMP");
        fs::create_symlink(elsewhere / "QUAZMIR.BMP", installed / "QUAZMIR.BMP");
        break;
      case Planted::DiskFullOnWrite:
        ArmHostError({HostCall::Write, 1, ENOSPC, ".new"});
        break;
      case Planted::ListingFails:
        ArmHostError({HostCall::List, 1, EIO});
        break;
      case Planted::StagingRefused:  // a made folder counts as an Open
        ArmHostError({HostCall::Open, 1, EACCES, ".QUAZMIR-"});
        break;
      case Planted::RenameRefused:
        ArmHostError({HostCall::Rename, 1, EACCES, ".QUAZMIR-"});
        break;
    }
  }

  static std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code absent;
    for (const auto& entry : fs::directory_iterator(folder, absent)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  static test::Bytes Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return test::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path driveC;
  fs::path installed;
  fs::path elsewhere;
};

// Copied, the files let the set-up finish on the first answer; otherwise
// the set-up asks as without an installation and EXIT ends it.
TEST_P(CompanionCopyTest, CopiesOnlyIntoAnAbsentFolderAndTheSetUpStillAsks) {
  const CopyCase& row = GetParam();
  Plant(row.planted);
  std::set<std::string> before = Names(driveC);
  const std::set<std::string> elsewhereBefore = Names(elsewhere);

  ::testing::internal::CaptureStderr();
  const int status =
      Run(row.copied ? "type C:\\QUAZMIR\nkey ENTER\n" : "type EXIT\nkey ENTER\n", CopyThenSetUp);
  const std::string errors = ::testing::internal::GetCapturedStderr();

  EXPECT_NE(ScreenText().find("**** First time setup ****"), std::string::npos) << ScreenText();
  if (row.copied) {
    ASSERT_EQ(status, kSetUpDone) << messages_;
    for (std::string_view name : kCompanionFiles) {
      EXPECT_EQ(Contents(driveC / "QUAZMIR" / name), Contents(installed / name)) << name;
    }
    before.insert("QUAZMIR");
    EXPECT_EQ(Names(driveC / "QUAZMIR").size(), kCompanionFiles.size());
  } else {
    EXPECT_EQ(status, kStatusOrderlyEnd) << messages_;
  }
  before.insert("QUAZMIR.DAT");
  // Nothing else in drive C (no staging folder left behind), and nothing
  // made through a link.
  EXPECT_EQ(Names(driveC), before);
  EXPECT_EQ(Names(elsewhere), elsewhereBefore);
  if (row.errorLine) {
    EXPECT_NE(errors.find("quazmir: the companion files of " + installed.string() +
                          " were not copied into C:\\QUAZMIR: " + row.why),
              std::string::npos)
        << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  } else {
    EXPECT_EQ(errors, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompanionCopyTest,
    ::testing::Values(
        CopyCase{"FolderAbsent", Planted::Nothing, true, false},
        CopyCase{"DriveCNotMadeYet", Planted::NoDriveC, true, false},
        CopyCase{"FolderPresentInOtherCase", Planted::FolderInOtherCase, false, false},
        CopyCase{"CompanionFileAbsent", Planted::CompanionFileMissing, false, false},
        CopyCase{"LinkToAFolderInTheWay", Planted::LinkToFolder, false, false},
        CopyCase{"DanglingLinkInTheWay", Planted::DanglingLink, false, false},
        CopyCase{"InstalledFileIsALink", Planted::InstalledFileIsLink, false, true},
        CopyCase{"DiskFullOnAWrite", Planted::DiskFullOnWrite, false, true},
        CopyCase{"DriveCCannotBeListed", Planted::ListingFails, false, true},
        CopyCase{"StagingFolderRefused", Planted::StagingRefused, false, true,
                 "cannot make a folder in"},
        CopyCase{"StagingFolderCannotBeRenamed", Planted::RenameRefused, false, true}),
    [](const ::testing::TestParamInfo<CopyCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

}  // namespace
}  // namespace quazmir
