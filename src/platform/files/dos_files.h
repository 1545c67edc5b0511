// File services with the semantics the program was designed for: numbered
// handles, positions counted from 1, 128-byte records, case-insensitive
// names, drive letters, and numbered error codes sent to one handler.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/error_codes.h"
#include "platform/files/file_handles.h"

namespace quazmir {

constexpr int16_t kRecordLength = 128;
constexpr int16_t kMaxRecordText = 126;

// Every failure of every service goes to the installed handler. When the
// handler returns, the failed operation has had no effect (a failed read
// leaves its destination untouched) and the service returns false.
// The handler may call the file services itself, from inside the failed
// operation (the set-up asks for its directory again and writes the answer
// into its data file): every service may be used, a failure inside the
// handler calls the handler again, and LastFileFailure then describes the
// handler's own last failure, so the handler reads the record first. The
// failed operation touches nothing after the handler returns, not even its
// own handle, which the handler may have closed or opened anew.
using ErrorHandler = void (*)(int16_t code);
void InstallErrorHandler(ErrorHandler handler);
void RaiseError(int16_t code);

// The kinds of file operation. Open is an open that finds the file, Create
// one that would make it (a creating mode and no file of that name yet).
enum class FileOperation { Open, Create, Read, Write, Close, Delete, ChangeDirectory, Sync, Other };
// The operation as the program's messages name it: "QUAZMIR cannot
// <verb> C:\QUAZMIR.DAT" ("open", "enter" for a change of directory,
// "flush" for a sync, "use" for any other).
std::string_view FileOperationVerb(FileOperation operation);

// What the last failure of a file service was, for the error recovery to
// tell store files from others and to name the file when the program ends.
// RaiseError from outside the file layer records Other with no file.
struct FileFailure {
  int16_t code;
  FileOperation operation;
  int16_t handle;    // 0 when the operation takes no handle
  std::string name;  // the file's full name, e.g. "C:\QUAZMIR\DEMO.NES"; may be ""
  // For 58, what stands at the name: "a directory", "a named pipe", "a
  // device", "a socket", "another user's file", "a read-only file".
  std::string found;
};
const FileFailure& LastFileFailure();

enum class FileMode {
  Binary,  // byte access, read and write; an absent file is created empty
  Random,  // record access with 128-byte records; created when absent
  Input,   // byte access, read only; an absent file fails with 53
};

bool OpenFile(int16_t handle, std::string_view name, FileMode mode);
// A Binary open for the program's own scratch files, in the installation
// directory (the one LockCurrentDirectory holds, else the current one) and
// relative to a descriptor of it: reads leave the file's access time alone
// wherever the host allows it (and are cheaper for it). A regular file of
// the user's with one link is reused; nothing at the name gets a new file,
// made exclusively. A symbolic link or a hard link at the name is removed
// as a name (its target untouched) and a new file made in its place.
// Anything else (a directory, a named pipe, a device, another user's or a
// read-only file) fails with 58 and is left as it is.
bool OpenScratchFile(int16_t handle, std::string_view name);
// The same open for a file of the program's beside a cartridge (its
// battery file): the name, resolved as a cartridge's name is, is opened
// relative to a descriptor of its own folder with the same checks, and a
// missing file is made exclusively. It is never deleted.
bool OpenBesideFile(int16_t handle, std::string_view name);
// Flushes what was written through the handle to the disk (fsync).
bool SyncFile(int16_t handle);
// Unlinks the entry that OpenScratchFile opened by this name, relative to
// the same directory descriptor; an entry found there that is not the one
// opened (or a name never opened) is left alone, and that is no failure.
bool DeleteScratchFile(std::string_view name);
// Whether the file open on the handle is the entry that the name (in the
// installation directory, as OpenScratchFile finds it) stands for.
bool IsEntryOf(int16_t handle, std::string_view name);

// A Random open of a file that is never written in place: every record put
// writes the whole file anew beside it (NAME.new, made exclusively after a
// leftover is removed), flushes it to the disk, renames it over the name,
// flushes the folder and reopens the handle on it; a failure on the way
// removes the new file and leaves the old one whole. A symbolic or hard link
// at the name is never followed: it opens as an absent file, and an absent
// file is made empty the same way (so the link is replaced, its target
// untouched). A read-only file of the user's opens, and puts fail with 75;
// anything else at the name (a directory, a named pipe, a device, another
// user's file) fails with 58.
bool OpenReplacedFile(int16_t handle, std::string_view name);
int16_t FreeHandle();  // the lowest handle not in use, 0 when none is free
bool IsOpen(int16_t handle);
bool CloseFile(int16_t handle);
int32_t FileLength(int16_t handle);  // 0 when the handle fails

// Positioned access, position 1 being the first byte. A read that would go
// past the end fails with 62; a write past the end extends the file.
bool GetBytes(int16_t handle, int32_t position, std::span<uint8_t> bytes);
bool PutBytes(int16_t handle, int32_t position, std::span<const uint8_t> bytes);
// The memory store's read: bytes past the end of the file read as 0, with
// no error. Still refuses positions of 0 or below with 63.
bool GetBytesOrZero(int16_t handle, int32_t position, std::span<uint8_t> bytes);

// The whole of an open file, read through its descriptor: not counted,
// traced or faulted as the store's accesses are. False with the host's
// reason.
bool CopyOutFile(int16_t handle, std::vector<uint8_t>& bytes, std::string& reason);

// Sequential reading: set the position of the next read, read on, and ask
// how many bytes have been consumed from the start (0 before any read).
bool SeekFile(int16_t handle, int32_t position);
bool ReadNext(int16_t handle, std::span<uint8_t> bytes);
int32_t LastReadPosition(int16_t handle);

// Record access: a record holds a text as a 16-bit little-endian length and
// its bytes. A text over 126 bytes is refused with 59; a stored length over
// 126 (a damaged file) reads as an empty text.
bool PutRecordText(int16_t handle, int32_t record, std::string_view text);
// Records in a row from firstRecord, put in one write (for a file opened by
// OpenReplacedFile, in one replacement): all of them or none.
bool PutRecordTexts(int16_t handle, int32_t firstRecord, std::span<const std::string_view> texts);
bool GetRecordText(int16_t handle, int32_t record, std::string& text);

bool DeleteFile(std::string_view name);
bool ChangeDirectory(std::string_view path);

// Whether a file could be created in the current directory, checked without
// creating anything; fails with 75 when it could not. Counts as a Create.
bool CheckCanCreateFiles();

// Holds the current directory for this process alone until it ends, so two
// copies never share one set of scratch files. Fails closed: a directory
// that cannot be opened, or a lock refused for any reason but another
// holder (no locks left, a file system without locks), is Failed, with the
// reason in words.
enum class LockOutcome { Locked, HeldByAnother, Failed };
struct DirectoryLock {
  LockOutcome outcome;
  std::string reason;  // for Failed, e.g. "the file system does not support locks"
};
DirectoryLock LockCurrentDirectory();
// The command interpreter's complaint about a drive letter it does not know.
constexpr std::string_view kInvalidDriveMessage = "Invalid drive specification";

// Makes a drive current: a known letter (either case) switches drives, '/'
// does nothing, anything else prints kInvalidDriveMessage at the text
// cursor and changes nothing.
void ChangeDrive(char letter);

// The host path a program name resolves to, following the current drive and
// directory and matching every component without regard to case (an exact
// match wins, otherwise the first match in byte order). Missing components
// keep the name as given.
std::string HostPath(std::string_view name);
std::string CurrentDirectory();  // as a DOS path, e.g. "C:\QUAZMIR"
// A name with its drive and directories in full, e.g. "DEMO.NES" in
// C:\QUAZMIR gives "C:\QUAZMIR\DEMO.NES" (components keep their case).
std::string FullName(std::string_view name);
// The file's own name in a full one, after its last backslash or slash
// (names take either): "C:\QUAZMIR\PRGROM.tmp" and "/home/me/PRGROM.tmp"
// give "PRGROM.tmp".
std::string_view FileNamePart(std::string_view fullName);

// Positioned store accesses counted for the benchmarks (GetBytesOrZero and
// PutBytes calls).
struct FileCounters {
  int64_t reads;
  int64_t writes;
};
extern FileCounters fileCounters;

// Drive C: is a host folder (QUAZMIR_DRIVE_C, else
// ~/.local/share/quazmir/drive_c), created when first needed; Z: is /.
void SetDriveCRoot(const std::string& hostFolder);
std::string DriveCRoot();

// Closes every handle, forgets the current directories, rereads the drive C
// setting and removes the error handler.
void ResetFiles();

}  // namespace quazmir
