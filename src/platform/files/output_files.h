// The files the program writes for its user (pictures, statistics, sound),
// whole or not at all: never written through a link planted at their name,
// never over a device, a pipe or a folder, every write, flush and close
// checked, and a partial file removed when one of them fails. Each failure
// comes back as a reason in words, for the front end to report.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/files/whole_folders.h"

namespace quazmir {

// Replaces hostPath with a file holding exactly bytes: written new beside
// it as hostPath + ".new" (a leftover entry of that name is removed first,
// as a name only), flushed to the disk and renamed into place. A target
// that exists and is not a regular file (a symbolic link, a device, a
// pipe, a folder) is refused and left as it is. On a failure hostPath is
// as it was, no ".new" file is left, and reason says what went wrong; only
// when the last step, the folder's flush, fails is the new file already in
// place, and the reason says that it is written.
bool WriteWholeFile(const std::string& hostPath, std::span<const uint8_t> bytes,
                    std::string& reason);

// Writes bytes as the first free name folder/PREFIX0001SUFFIX,
// PREFIX0002SUFFIX, ...: each is created exclusively, so an entry of any
// kind at a name (a dangling link too) only moves on to the next number.
// Returns the path written, or "" with reason.
std::string WriteNumberedFile(const std::string& folder, std::string_view prefix,
                              std::string_view suffix, std::span<const uint8_t> bytes,
                              std::string& reason);
// The same in a folder already open; folderPath names it in the path given
// back.
std::string WriteNumberedFile(const OwnFolder& folder, const std::string& folderPath,
                              std::string_view prefix, std::string_view suffix,
                              std::span<const uint8_t> bytes, std::string& reason);

// A file written in place as it grows (the sound recording). Open removes
// a regular file at the name as a name (never emptying it, so a hard
// link's other names keep their bytes) and creates a new one exclusively,
// never following a link; a target of another kind is refused untouched. Every call reports its
// failure with reason.
class GrowingFile {
 public:
  GrowingFile() = default;
  GrowingFile(const GrowingFile&) = delete;
  GrowingFile& operator=(const GrowingFile&) = delete;
  ~GrowingFile();  // closes without a report: call Close to hear of a failure

  bool Open(const std::string& hostPath, std::string& reason);
  bool PutAt(int64_t offset, std::span<const uint8_t> bytes, std::string& reason);
  // Cuts the file back to length (after a failed write), best effort.
  void CutTo(int64_t length);
  bool Close(std::string& reason);
  // Closes and removes the file, when its name still leads to it: for a
  // file that never got its first bytes.
  void Discard();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string path_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace quazmir
