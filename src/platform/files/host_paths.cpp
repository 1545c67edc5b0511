// The shared pieces of the file layer's host-side code (host_paths.h).
#include "platform/files/host_paths.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

namespace quazmir {

std::string HostReason(int error) { return std::strerror(error); }

std::string LastPart(const std::string& hostPath) {
  const size_t slash = hostPath.find_last_of('/');
  // For "a/b/" the slash is at 3 and substr(4) starts exactly at the end, which is valid and gives
  // "".
  return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

std::string WithoutTrailingSlashes(std::string hostPath) {
  while (hostPath.size() > 1 && hostPath.back() == '/') hostPath.pop_back();
  return hostPath;
}

bool SplitHostPath(const std::string& hostPath, std::string& folder, std::string& name) {
  const size_t slash = hostPath.find_last_of('/');
  // A slash at 0 needs its own case: for "/a", substr(0, 0) would give an empty folder instead of
  // the root.
  folder = slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
  name = LastPart(hostPath);
  return !name.empty() && name != "." && name != "..";
}

int OpenHostFolder(const std::string& hostPath) {
  return HostOpen(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int64_t PreadAll(int fd, uint8_t* data, size_t size, int64_t offset) {
  size_t done = 0;
  while (done < size) {
    // The same count moves both buffer and offset, so a short read resumes where it stopped.
    const ssize_t got = HostPread(fd, data + done, size - done,
                                  static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    // End of file is no error: the caller sees it as a count below size.
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

bool PwriteAll(int fd, const uint8_t* data, size_t size, int64_t offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t put = HostPwrite(fd, data + done, size - done,
                                   static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // A write of zero bytes sets no errno, so one is supplied for callers that report it.
      if (put == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

bool FinishNewFile(int fd, std::span<const uint8_t> bytes, std::string& reason) {
  bool written = PwriteAll(fd, bytes.data(), bytes.size(), 0);
  if (!written) reason = HostReason(errno);
  if (written && HostFsync(fd) != 0) {
    reason = HostReason(errno);
    written = false;
  }
  // HostClose stands first in the condition so that it runs even after a failed write or flush;
  // testing written second keeps the earlier reason.
  if (HostClose(fd) != 0 && written) {
    reason = HostReason(errno);
    written = false;
  }
  return written;
}

}  // namespace quazmir
