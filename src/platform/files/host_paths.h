// The small pieces that the file layer's host-side code shares: the host's
// words for an errno value, a host path cut into its folder and its last
// name, a folder opened for the calls relative to it, a descriptor closed at
// the end of its scope, and the loops that read or write a whole buffer.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "platform/files/host_calls.h"

namespace quazmir {

// The host's own words for an errno value.
std::string HostReason(int error);

// The name after the last slash (all of a bare name; empty when the path
// ends in a slash).
std::string LastPart(const std::string& hostPath);

// The path without the slashes at its end; "/" stays as it is.
std::string WithoutTrailingSlashes(std::string hostPath);

// The folder part ("." for a bare name, "/" at the root) and the last name
// of a host path, taken as given: "a/b/" has the name "". True when the
// name stands for an entry of its own (not "", "." or "..").
bool SplitHostPath(const std::string& hostPath, std::string& folder, std::string& name);

// A folder opened for the calls relative to it; -1 with errno set.
int OpenHostFolder(const std::string& hostPath);

// pread until size bytes are read or the file ends, again on EINTR; the
// count read, -1 with errno set on an error.
int64_t PreadAll(int fd, uint8_t* data, size_t size, int64_t offset);

// pwrite until all size bytes are written, again on EINTR; false with errno
// set (EIO when the host writes nothing).
bool PwriteAll(int fd, const uint8_t* data, size_t size, int64_t offset);

// Writes the whole of a file just created from its start, flushes it to the
// disk and closes it (closed in any case); false with the reason of the
// first step that failed.
bool FinishNewFile(int fd, std::span<const uint8_t> bytes, std::string& reason);

// A descriptor that is closed when it goes out of scope; Close() is the
// checked close of a file that was written.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Drop();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Drop(); }

  int fd() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  bool Close() { return HostClose(std::exchange(fd_, -1)) == 0; }

 private:
  void Drop() {
    if (fd_ >= 0) HostClose(fd_);
  }
  int fd_;
};

}  // namespace quazmir
