/*
 * Works out host folders from the environment, the user's account and the running process, and
 * checks or creates folders on disk. The paths are put together afresh at each call, so a changed
 * HOME or XDG_CONFIG_HOME takes effect at the next one.
 */
#include "platform/host/host_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/files/host_calls.h"

namespace quazmir {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    if (const passwd* user = getpwuid(getuid()); user != nullptr) home = user->pw_dir;
  }
  return home != nullptr && *home != '\0' ? home : "/tmp";
}

std::string DataFolder() { return HomeFolder() + "/.local/share/quazmir"; }

std::string ConfigFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::string(config) + "/quazmir";
  return HomeFolder() + "/.config/quazmir";
}

std::string ProgramFolder() {
  char path[4096];
  // readlink writes no terminating zero, so the string below is built from the length it returns.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  const std::string program(path, static_cast<size_t>(length));
  const size_t slash = program.find_last_of('/');
  return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

bool HasEveryFile(const std::string& folder, std::span<const std::string_view> names) {
  // An empty list of names gives true.
  for (const std::string_view name : names) {
    struct stat info;
    const std::string path = folder + "/" + std::string(name);
    if (HostLstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  }
  return true;
}

bool IsHostFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void MakeDirectories(const std::string& path) {
  // Starting at 1 skips the root slash. For "/a/b" the calls make "/a" (at 2), then "/a/b" (at 4),
  // parents first.
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at == path.size() || path[at] == '/') HostMkdir(path.substr(0, at).c_str(), 0777);
  }
}

}  // namespace quazmir
