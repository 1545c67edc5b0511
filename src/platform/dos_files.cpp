// Placeholder: replaced when this subsystem is built.
#include "platform/dos_files.h"

namespace quazmir {
FileCounters fileCounters;
namespace { ErrorHandler handler = nullptr; }
void InstallErrorHandler(ErrorHandler h) { handler = h; }
void RaiseError(int16_t code) { if (handler) handler(code); }
bool OpenFile(int16_t, std::string_view, FileMode) { return false; }
int16_t FreeHandle() { return 0; }
bool IsOpen(int16_t) { return false; }
bool CloseFile(int16_t) { return false; }
int32_t FileLength(int16_t) { return 0; }
bool GetBytes(int16_t, int32_t, std::span<uint8_t>) { return false; }
bool PutBytes(int16_t, int32_t, std::span<const uint8_t>) { return false; }
bool GetBytesOrZero(int16_t, int32_t, std::span<uint8_t>) { return false; }
bool SeekFile(int16_t, int32_t) { return false; }
bool ReadNext(int16_t, std::span<uint8_t>) { return false; }
int32_t LastReadPosition(int16_t) { return 0; }
bool PutRecordText(int16_t, int32_t, std::string_view) { return false; }
bool GetRecordText(int16_t, int32_t, std::string&) { return false; }
bool DeleteFile(std::string_view) { return false; }
bool ChangeDirectory(std::string_view) { return false; }
void ChangeDrive(char) {}
std::string HostPath(std::string_view name) { return std::string(name); }
std::string CurrentDirectory() { return "C:\\"; }
void SetDriveCRoot(const std::string&) {}
std::string DriveCRoot() { return {}; }
void ResetFiles() { handler = nullptr; fileCounters = {}; }
}  // namespace quazmir
