// Directories and the lock: the change of directory, the check that files
// can be made there, and the installation directory's descriptor, which
// the lock holds.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/files_state.h"
#include "platform/files/host_calls.h"

namespace quazmir {

namespace dos {

// The installation directory's descriptor: the locked one, else the current
// directory opened now and kept (only a test makes scratch files unlocked).
int InstallationDirectory() {
  if (files.lockFd >= 0) return files.lockFd;
  const Drive& drive = *DriveFor(files.currentDrive);
  const std::string host = JoinHost(DriveRoot(*DriveFor(files.currentDrive)), drive.current);
  files.lockFd = HostOpen(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return files.lockFd;
}

}  // namespace dos

using namespace dos;

namespace {

// A directory that cannot be entered is 75, one that is not there 76.
int16_t CodeForDirectoryErrno(int error) {
  if (error == EACCES || error == EPERM) return kErrorAccess;
  if (error == ENOENT || error == ENOTDIR) return kErrorPathNotFound;
  return CodeForErrno(error);
}

}  // namespace

bool ChangeDirectory(std::string_view path) {
  Begin(FileOperation::ChangeDirectory, 0, path);
  if (path.empty() || path.find('\0') != std::string_view::npos) return Fail(kErrorPathNotFound);
  const Resolved where = Resolve(path);
  if (where.drive == nullptr) return Fail(kErrorPathNotFound);
  files.name = FullName(path);
  if (const int injected = InjectedErrno(FileOperation::ChangeDirectory); injected != 0) {
    return Fail(CodeForDirectoryErrno(injected));
  }
  struct stat info;
  if (HostStat(where.host.c_str(), &info) != 0) return Fail(CodeForDirectoryErrno(errno));
  if (!S_ISDIR(info.st_mode)) return Fail(kErrorPathNotFound);
  if (HostAccess(where.host.c_str(), X_OK) != 0) return Fail(kErrorAccess);
  where.drive->current = where.parts;
  // A Unix path names no drive letter and the drive switch before it does
  // nothing, so it makes its own drive (Z:, the host's root) current.
  if (where.unixAbsolute) files.currentDrive = 'Z';
  return true;
}

bool CheckCanCreateFiles() {
  Begin(FileOperation::Create, 0, CurrentDirectory());
  const Drive& drive = *DriveFor(files.currentDrive);
  const std::string host = JoinHost(drive.root, drive.current);
  if (const int injected = InjectedErrno(FileOperation::Create); injected != 0) {
    return Fail(CodeForErrno(injected));
  }
  // Also refused for the superuser on a read-only medium.
  if (HostAccess(host.c_str(), W_OK | X_OK) != 0) return Fail(CodeForErrno(errno));
  return true;
}

namespace {

std::string LockReason(int error) {
  switch (error) {
    case ENOLCK:
      return "the system has no locks left";
    case EOPNOTSUPP:
    case ENOSYS:
      return "the file system does not support locks";
    case ENOENT:
    case ENOTDIR:
      return "the directory does not exist";
    case EACCES:
    case EPERM:
      return "access denied";
    case EMFILE:
    case ENFILE:
      return "too many files are open";
    default:
      return std::strerror(error);
  }
}

// The armed lock failure when it is for this step, else the host's answer.
int LockStepResult(LockStep step, int hostResult) {
  if (files.lockFaultErrno == 0 || files.lockFaultStep != step) return hostResult;
  errno = files.lockFaultErrno;
  files.lockFaultErrno = 0;
  if (hostResult >= 0 && step == LockStep::OpenDirectory) HostClose(hostResult);
  return -1;
}

}  // namespace

DirectoryLock LockCurrentDirectory() {
  const Drive& drive = *DriveFor(files.currentDrive);
  const std::string host = JoinHost(drive.root, drive.current);
  if (files.lockFd >= 0) HostClose(files.lockFd);
  files.lockFd = LockStepResult(LockStep::OpenDirectory,
                                HostOpen(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (files.lockFd < 0) return {LockOutcome::Failed, LockReason(errno)};
  if (LockStepResult(LockStep::Lock, HostFlock(files.lockFd, LOCK_EX | LOCK_NB)) == 0) {
    return {LockOutcome::Locked, {}};
  }
  const int error = errno;
  HostClose(files.lockFd);
  files.lockFd = -1;
  if (error == EWOULDBLOCK) return {LockOutcome::HeldByAnother, {}};
  return {LockOutcome::Failed, LockReason(error)};
}

}  // namespace quazmir
