// Every numbered error code the installed error handler can receive: those
// of the file services, and those the program raises itself.
#pragma once

#include <cstdint>

namespace quazmir {

// The file services'.
constexpr int16_t kErrorBadFileName = 52;   // bad file name or number
constexpr int16_t kErrorFileNotFound = 53;  // file not found
constexpr int16_t kErrorBadFileMode = 54;   // the handle's mode forbids the access
constexpr int16_t kErrorAlreadyOpen = 55;   // handle already in use
constexpr int16_t kErrorDeviceIo = 57;      // the host failed to read or write
constexpr int16_t kErrorNameTaken = 58;     // something not the program's stands at its name
constexpr int16_t kErrorTextTooLong = 59;   // record text over 126 bytes
constexpr int16_t kErrorDiskFull = 61;      // no room left on the host's disk
constexpr int16_t kErrorPastEnd = 62;       // read past the end of the file
constexpr int16_t kErrorBadPosition = 63;   // position 0 or below
constexpr int16_t kErrorTooManyFiles = 67;  // the host refuses more open files
constexpr int16_t kErrorAccess = 75;        // path or file access error
constexpr int16_t kErrorPathNotFound = 76;  // a directory part does not exist

// The program's own, raised with RaiseError.
constexpr int16_t kErrorPictureMissing = 254;  // a companion picture is missing or empty
constexpr int16_t kErrorFontMissing = 255;     // a font file is missing or empty

}  // namespace quazmir
