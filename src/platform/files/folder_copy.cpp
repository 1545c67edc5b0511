// The copy of a folder's worth of files over POSIX descriptors: every name
// below the parent is reached relative to an open folder and with
// O_NOFOLLOW, so a link planted on the way is never written through. The
// system calls that have a wrapper (host_calls.h) go through it, so a test
// can make each of them fail.
#include "platform/files/folder_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "platform/files/host_calls.h"
#include "platform/files/host_paths.h"
#include "platform/host/ascii.h"
#include "platform/host/host_folders.h"

namespace quazmir {

namespace {

constexpr size_t kCopyChunk = 64 * 1024;
constexpr int kStagingAttempts = 100;
constexpr std::string_view kNewSuffix = ".new";

std::string Failure(std::string_view what, const std::string& where, int error) {
  return std::string(what) + " " + where + ": " + HostReason(error);
}

Descriptor OpenFolder(const std::string& path) { return Descriptor(OpenHostFolder(path)); }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

// Whether the folder has an entry of the name in any letter case, the way
// the program's own names find it; nothing (errno set) when it cannot be
// listed.
std::optional<bool> HasEntryIgnoringCase(int folder, std::string_view name) {
  std::vector<std::string> names;
  if (HostListNames(folder, names) != 0) return std::nullopt;
  return std::any_of(names.begin(), names.end(),
                     [name](const std::string& entry) { return SameIgnoringCase(entry, name); });
}

// One file into the staging folder: written as NAME.new, created there
// exclusively, flushed and closed, then renamed to NAME.
bool CopyFileInto(int source, int staging, std::string_view name, const std::string& where,
                  std::string& reason) {
  const std::string temporary = std::string(name) + std::string(kNewSuffix);
  Descriptor out(HostOpenAt(staging, temporary.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!out.valid()) {
    reason = Failure("cannot create", where + "/" + temporary, errno);
    return false;
  }
  std::vector<uint8_t> chunk(kCopyChunk);
  off_t offset = 0;
  for (;;) {
    const ssize_t got = HostPread(source, chunk.data(), chunk.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      reason = Failure("cannot read", std::string(name), errno);
      return false;
    }
    if (got == 0) break;
    if (!PwriteAll(out.fd(), chunk.data(), static_cast<size_t>(got), offset)) {
      reason = Failure("cannot write", where + "/" + temporary, errno);
      return false;
    }
    offset += got;
  }
  if (HostFsync(out.fd()) != 0) {
    reason = Failure("cannot flush", where + "/" + temporary, errno);
    return false;
  }
  if (!out.Close()) {
    reason = Failure("cannot close", where + "/" + temporary, errno);
    return false;
  }
  if (HostRenameAt(staging, temporary.c_str(), staging, std::string(name).c_str()) != 0) {
    reason = Failure("cannot rename", where + "/" + temporary, errno);
    return false;
  }
  return true;
}

// A new folder of a name of its own in the parent; mkdir never follows a
// link at its last component, so a planted one only costs another name.
std::string MakeStagingFolder(int parent, std::string_view folderName) {
  for (int attempt = 0; attempt < kStagingAttempts; ++attempt) {
    const std::string name = "." + std::string(folderName) + "-" + std::to_string(getpid()) + "-" +
                             std::to_string(attempt);
    if (HostMkdirAt(parent, name.c_str(), 0777) == 0) return name;
    if (errno != EEXIST) return "";
  }
  errno = EEXIST;
  return "";
}

void RemoveStagingFolder(int parent, const std::string& staging,
                         std::span<const std::string_view> names) {
  Descriptor folder(
      HostOpenAt(parent, staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.valid()) {
    for (std::string_view name : names) {
      HostUnlinkAt(folder.fd(), std::string(name).c_str(), 0);
      HostUnlinkAt(folder.fd(), (std::string(name) + std::string(kNewSuffix)).c_str(), 0);
    }
  }
  HostUnlinkAt(parent, staging.c_str(), AT_REMOVEDIR);
}

// The staging folder takes the final name only where no entry of that name
// exists; a file system without that kind of rename gets the plain one,
// which still never replaces a link or a file.
int RenameWithoutReplacing(int parent, const std::string& from, std::string_view to) {
  const std::string target(to);
  if (HostRenameNoReplaceAt(parent, from.c_str(), parent, target.c_str()) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  return HostRenameAt(parent, from.c_str(), parent, target.c_str()) == 0 ? 0 : errno;
}

}  // namespace

FolderCopyResult CopyIntoNewFolder(const std::string& sourceFolder,
                                   std::span<const std::string_view> names,
                                   const std::string& parentFolder, std::string_view folderName) {
  Descriptor parent = OpenFolder(parentFolder);
  if (parent.valid()) {
    const std::optional<bool> exists = HasEntryIgnoringCase(parent.fd(), folderName);
    if (!exists) return {FolderCopyOutcome::Failed, Failure("cannot list", parentFolder, errno)};
    if (*exists) return {FolderCopyOutcome::TargetExists, ""};
  } else if (errno != ENOENT) {
    return {FolderCopyOutcome::Failed, Failure("cannot open", parentFolder, errno)};
  }

  const Descriptor source = OpenFolder(sourceFolder);
  if (!source.valid()) {
    if (errno == ENOENT || errno == ENOTDIR) return {FolderCopyOutcome::SourceMissing, ""};
    return {FolderCopyOutcome::Failed, Failure("cannot open", sourceFolder, errno)};
  }
  std::vector<Descriptor> sources;
  for (std::string_view name : names) {
    const std::string path = sourceFolder + "/" + std::string(name);
    Descriptor file(
        HostOpenAt(source.fd(), std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.valid() && errno == ENOENT) return {FolderCopyOutcome::SourceMissing, ""};
    if (!file.valid() && errno == ELOOP) {
      return {FolderCopyOutcome::Failed, path + " is a link, which is not followed"};
    }
    if (!file.valid()) return {FolderCopyOutcome::Failed, Failure("cannot open", path, errno)};
    struct stat status {};
    if (HostFstatAt(file.fd(), "", &status, AT_EMPTY_PATH) != 0) {
      return {FolderCopyOutcome::Failed, Failure("cannot examine", path, errno)};
    }
    if (!S_ISREG(status.st_mode)) return {FolderCopyOutcome::Failed, path + " is not a file"};
    sources.push_back(std::move(file));
  }

  if (!parent.valid()) {
    MakeDirectories(parentFolder);
    parent = OpenFolder(parentFolder);
    if (!parent.valid()) {
      return {FolderCopyOutcome::Failed, Failure("cannot make", parentFolder, errno)};
    }
  }
  const std::string staging = MakeStagingFolder(parent.fd(), folderName);
  if (staging.empty()) {
    return {FolderCopyOutcome::Failed, Failure("cannot make a folder in", parentFolder, errno)};
  }
  const std::string where = parentFolder + "/" + staging;
  FolderCopyResult result{FolderCopyOutcome::Copied, ""};
  Descriptor stagingFolder(
      HostOpenAt(parent.fd(), staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!stagingFolder.valid()) {
    result = {FolderCopyOutcome::Failed, Failure("cannot open", where, errno)};
  }
  for (size_t i = 0; i < names.size() && result.outcome == FolderCopyOutcome::Copied; ++i) {
    if (!CopyFileInto(sources[i].fd(), stagingFolder.fd(), names[i], where, result.reason)) {
      result.outcome = FolderCopyOutcome::Failed;
    }
  }
  if (result.outcome == FolderCopyOutcome::Copied && HostFsync(stagingFolder.fd()) != 0) {
    result = {FolderCopyOutcome::Failed, Failure("cannot flush", where, errno)};
  }
  if (result.outcome == FolderCopyOutcome::Copied) {
    if (const int error = RenameWithoutReplacing(parent.fd(), staging, folderName); error != 0) {
      result =
          error == EEXIST || error == ENOTEMPTY
              ? FolderCopyResult{FolderCopyOutcome::TargetExists, ""}
              : FolderCopyResult{FolderCopyOutcome::Failed, Failure("cannot rename", where, error)};
    }
  }
  if (result.outcome != FolderCopyOutcome::Copied) {
    RemoveStagingFolder(parent.fd(), staging, names);
    return result;
  }
  if (HostFsync(parent.fd()) != 0) {
    return {FolderCopyOutcome::Failed, Failure("cannot flush", parentFolder, errno)};
  }
  return result;
}

}  // namespace quazmir
