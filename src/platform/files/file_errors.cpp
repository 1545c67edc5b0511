// Error codes from the host's errors, the operation under way, and the
// record of the last failure that every service raises through.
#include <cerrno>

#include "platform/files/files_state.h"

namespace quazmir {

namespace dos {

int16_t CodeForErrno(int error) {
  switch (error) {
    case ENOENT:
      return kErrorFileNotFound;
    case ENOTDIR:
      return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case ELOOP:
    case EBUSY:
      return kErrorAccess;
    case ENAMETOOLONG:
    case EINVAL:
    case EBADF:
      return kErrorBadFileName;
    case EMFILE:
    case ENFILE:
      return kErrorTooManyFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kErrorDiskFull;
    default:
      return error == kInjectedErrno ? files.injectedCode : kErrorDeviceIo;
  }
}

// A missing file is 53 only when its folder exists; a missing folder on the
// way is 76.
int16_t CodeForPathErrno(int error, const std::string& hostPath) {
  if (error == ENOENT && !IsDirectory(ParentOf(hostPath))) return kErrorPathNotFound;
  return CodeForErrno(error);
}

// The operation that a failure from here on belongs to. An operation on a
// handle is reported with the name the handle was opened by.
void Begin(FileOperation operation, int16_t handle, std::string_view name) {
  files.operation = operation;
  files.handle = handle;
  files.name.assign(name);
  files.found.clear();
}

// The failure is recorded before the handler runs, and nothing of files.*
// is read after it: the handler may re-enter every service (see
// InstallErrorHandler), which starts operations and failures of its own.
void Raise(int16_t code) {
  std::string name = files.name;
  if (name.empty() && files.handle >= 1 && files.handle < kHandleCount) {
    name = files.entries[files.handle].name;
  }
  files.lastFailure =
      FileFailure{code, files.operation, files.handle, std::move(name), files.found};
  if (files.handler != nullptr) files.handler(code);
}

// Every failing operation ends with `return Fail(code)`, so that no step of
// it runs after a handler that re-entered the file layer.
bool Fail(int16_t code) {
  Raise(code);
  return false;
}

// For the hot paths, which name their operation only when it fails.
bool FailAt(FileOperation operation, int16_t handle, int16_t code) {
  Begin(operation, handle);
  return Fail(code);
}

}  // namespace dos

using namespace dos;

void InstallErrorHandler(ErrorHandler handler) { files.handler = handler; }

void RaiseError(int16_t code) {
  Begin(FileOperation::Other, 0, "");
  Raise(code);
}

const FileFailure& LastFileFailure() { return files.lastFailure; }

std::string_view FileOperationVerb(FileOperation operation) {
  switch (operation) {
    case FileOperation::Open:
      return "open";
    case FileOperation::Create:
      return "create";
    case FileOperation::Read:
      return "read";
    case FileOperation::Write:
      return "write";
    case FileOperation::Close:
      return "close";
    case FileOperation::Delete:
      return "delete";
    case FileOperation::ChangeDirectory:
      return "enter";
    case FileOperation::Sync:
      return "flush";
    case FileOperation::Other:
      break;
  }
  return "use";
}

}  // namespace quazmir
