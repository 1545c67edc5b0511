// Names and drives: drive C's folder, drive Z the host's root, a current
// directory on each, and names resolved to host paths one folder at a
// time, matching each component without regard to case.
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files/files_state.h"
#include "platform/files/host_calls.h"
#include "platform/host/ascii.h"
#include "platform/host/host_folders.h"
#include "platform/vga/display.h"

namespace quazmir {

namespace dos {

namespace {

// Trailing slashes go because JoinHost puts a "/" before each part. The host's root is kept as the
// empty string for the same reason: "/data//" becomes "/data", and "/" becomes "".
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path == "/") path.clear();
  return path;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

char LetterOf(const Drive* drive) { return drive == &files.driveZ ? 'Z' : 'C'; }

// The entry of folder that a component names: the exact name when it
// exists, else the first entry in byte order that matches ignoring case,
// else the component as given.
std::string MatchEntry(const std::string& folder, const std::string& component) {
  const std::string exact = (folder == "/" ? "" : folder) + "/" + component;
  struct stat info;
  // lstat looks at the entry itself, so a symbolic link whose target is missing still counts as an
  // exact match.
  if (HostLstat(exact.c_str(), &info) == 0) return component;
  std::vector<std::string> names;
  if (HostListNames(folder.c_str(), names) != 0) return component;
  std::string best;
  bool found = false;
  for (const std::string& name : names) {
    // Taking the lowest name makes the result independent of the listing order: with "Save.dat"
    // and "SAVE.DAT" present, "save.dat" gives "SAVE.DAT".
    if (SameIgnoringCase(name, component) && (!found || name < best)) {
      best = name;
      found = true;
    }
  }
  return found ? best : component;
}

}  // namespace

bool IsDirectory(const std::string& hostPath) {
  struct stat info;
  // An empty path stands for the host's root here. Links are followed, so a link to a folder
  // counts as a folder.
  return HostStat(hostPath.empty() ? "/" : hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string ParentOf(const std::string& hostPath) {
  const size_t slash = hostPath.find_last_of('/');
  // "/a" and a name with no slash both give "/", while "/a/b" gives "/a".
  if (slash == std::string::npos || slash == 0) return "/";
  return hostPath.substr(0, slash);
}

std::string DefaultDriveCRoot() {
  if (const char* setting = std::getenv("QUAZMIR_DRIVE_C");
      setting != nullptr && *setting != '\0') {
    return setting;
  }
  return DataFolder() + "/drive_c";
}

Drive* DriveFor(char letter) {
  switch (UpperAscii(letter)) {
    case 'C':
      return &files.driveC;
    case 'Z':
      return &files.driveZ;
    default:
      return nullptr;
  }
}

const std::string& DriveRoot(Drive& drive) {
  // Drive C's folder is made on first use. The flag is set whatever the outcome, so there is one
  // attempt until SetDriveCRoot clears it.
  if (&drive == &files.driveC && !files.driveCMade) {
    MakeDirectories(drive.root);
    files.driveCMade = true;
  }
  return drive.root;
}

std::string JoinHost(const std::string& root, const std::vector<std::string>& parts) {
  std::string path = root;
  for (const std::string& part : parts) path += "/" + part;
  return path.empty() ? "/" : path;
}

// Turns a name into its drive, its parts and its host path. An unknown drive letter returns early
// with a null drive, which callers test before they use the rest.
Resolved Resolve(std::string_view name) {
  Resolved result;
  if (!name.empty() && name[0] == '/') {
    result.drive = &files.driveZ;
    result.unixAbsolute = true;
  } else if (name.size() >= 2 && name[1] == ':') {
    result.drive = DriveFor(name[0]);
    name.remove_prefix(2);
  } else {
    result.drive = DriveFor(files.currentDrive);
  }
  if (result.drive == nullptr) return result;
  // A drive letter alone does not mean the root: "C:FOO" starts from drive C's current directory,
  // "C:\FOO" from its root.
  const bool fromRoot = !name.empty() && IsSeparator(name[0]);
  if (!fromRoot) result.parts = result.drive->current;
  // The components as named, with "." and ".." applied.
  size_t start = 0;
  // The bound is inclusive, so an empty name or one ending in a separator takes a last pass with
  // an empty component, which is skipped.
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    const std::string_view component = name.substr(start, end - start);
    if (component == "..") {
      // At the drive's root ".." has nothing to remove and stays there, so a name cannot climb
      // above the root.
      if (!result.parts.empty()) result.parts.pop_back();
    } else if (!component.empty() && component != ".") {
      result.parts.emplace_back(component);
    }
    start = end + 1;
  }
  // The host names, matched one folder after the other; once a folder is
  // missing the rest keeps its names as given.
  std::string folder = DriveRoot(*result.drive);
  if (folder.empty()) folder = "/";
  for (std::string& part : result.parts) {
    if (!IsDirectory(folder)) break;
    // The part is replaced in place, so FullName also shows the spelling found on the host.
    part = MatchEntry(folder, part);
    folder = (folder == "/" ? "" : folder) + "/" + part;
  }
  result.host = JoinHost(result.drive->root, result.parts);
  return result;
}

bool IsBadName(std::string_view name) {
  if (name.empty()) return true;
  // The explicit length of 3 keeps the NUL in the set; without it the view would end before that
  // character.
  return name.find_first_of(std::string_view("*?\0", 3)) != std::string_view::npos;
}

}  // namespace dos

using namespace dos;

void ChangeDrive(char letter) {
  // A '/' leaves the current drive as it is and prints no message.
  if (letter == '/') return;
  if (DriveFor(letter) == nullptr) {
    PrintText(kInvalidDriveMessage);
    return;
  }
  files.currentDrive = UpperAscii(letter);
}

std::string HostPath(std::string_view name) { return Resolve(name).host; }

std::string_view FileNamePart(std::string_view fullName) {
  const size_t slash = fullName.find_last_of("\\/");
  return slash == std::string_view::npos ? fullName : fullName.substr(slash + 1);
}

std::string FullName(std::string_view name) {
  const Resolved where = Resolve(name);
  // With an unknown drive letter the name comes back as it was given.
  if (where.drive == nullptr) return std::string(name);
  std::string path = std::string(1, LetterOf(where.drive)) + ":";
  if (where.parts.empty()) return path + "\\";
  for (const std::string& part : where.parts) path += "\\" + part;
  return path;
}

std::string CurrentDirectory() {
  // The pointer is not tested: ChangeDrive stores a letter only after DriveFor accepts it, and
  // ResetFiles starts with 'C'.
  const Drive& drive = *DriveFor(files.currentDrive);
  std::string path = std::string(1, files.currentDrive) + ":";
  if (drive.current.empty()) return path + "\\";
  for (const std::string& part : drive.current) path += "\\" + part;
  return path;
}

void SetDriveCRoot(const std::string& hostFolder) {
  files.driveC.root = WithoutTrailingSlashes(hostFolder);
  // The old current directory belonged to the old root, so it is dropped. The new folder is not
  // made here but when DriveRoot next runs.
  files.driveC.current.clear();
  files.driveCMade = false;
}

std::string DriveCRoot() { return files.driveC.root.empty() ? "/" : files.driveC.root; }

}  // namespace quazmir
