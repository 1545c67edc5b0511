// The player's settings: $XDG_CONFIG_HOME/quazmir/quazmir.conf (else
// ~/.config/quazmir/quazmir.conf), read at the start and written only when
// the player changes something from the window. Lines before any section
// are for every cartridge; a section named as a cartridge's saves are
// ([DEMO.NES-f53ce472]) overrides them for that cartridge, and the command
// line overrides both. A line that cannot be taken is named with its line
// number and skipped.
//
//   machine = designed          designed, true-picture, true-console
//   picture = console           the picture a cartridge starts with (F9)
//   volume = 80                 0 to 100
//   scale = 2                   the window's size, 1 to 4 times 640x480
//   fullscreen = no             yes or no
//   joypad1.a = M               an SDL key name (up down left right select
//                               start b a, joypad1 and joypad2)
//   gamepad1.a = b              an SDL game-controller button name
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quazmir {

enum class MachineSetting : uint8_t { Designed, TruePicture, TrueConsole };

constexpr int kJoypads = 2;
constexpr int kJoypadButtons = 8;  // by their bits in the report: A, B, Select, Start, Up, ...

// What one section of the file says; a value left out is not given there.
struct SettingValues {
  std::optional<MachineSetting> machine;
  std::optional<bool> consolePicture;
  std::optional<int> volume;
  std::optional<int> scale;
  std::optional<bool> fullscreen;
  // By joypad and button bit.
  std::optional<SDL_Keycode> keys[kJoypads][kJoypadButtons];
  std::optional<SDL_GameControllerButton> padButtons[kJoypads][kJoypadButtons];
};

// A line of the file that was not taken, and why ("volume 150 is not 0 to
// 100").
struct SkippedLine {
  int line;
  std::string reason;
};
// "quazmir.conf line 4: volume 150 is not 0 to 100, skipped"
std::string SkippedText(const SkippedLine& skipped);

struct SettingsFile {
  SettingValues common;
  std::map<std::string, SettingValues> cartridges;  // by section name
  std::vector<SkippedLine> skipped;
};

// Reads the text of a settings file; nothing in it stops the reading.
SettingsFile ParseSettings(const std::string& text);

// The text with the setting name in the section ("" for the lines before
// any section) set to value: the section's last line of that name is
// replaced, or a line is added at the section's end (the section at the
// file's end); every other line stays as it was.
std::string RewriteSetting(const std::string& text, const std::string& section,
                           const std::string& name, const std::string& value);

// The settings in force for a cartridge, the command line's over the
// section's over the common ones over the designed ones.
struct EffectiveSettings {
  MachineSetting machine = MachineSetting::Designed;
  bool consolePicture = false;
  int volume = 100;
  std::optional<int> scale;  // none: twice when the desktop has room
  bool fullscreen = false;
  // The key or pad button of each joypad button: none where it is the
  // designed one; SDLK_UNKNOWN or SDL_CONTROLLER_BUTTON_INVALID where
  // another button took it.
  std::optional<SDL_Keycode> keys[kJoypads][kJoypadButtons];
  std::optional<SDL_GameControllerButton> padButtons[kJoypads][kJoypadButtons];
};
struct CommandLineSettings {
  std::optional<MachineSetting> machine;
};
EffectiveSettings ResolveSettings(const SettingsFile& file, const std::string& cartridgeKey,
                                  const CommandLineSettings& commandLine);

// The joypad buttons' names in the file, by bit ("a", "b", "select", ...).
const char* JoypadButtonName(int bit);
// The keys and pad buttons the settings give, a line a joypad and kind
// ("joypad 1: a Z, up Keypad 8"); none for the designed ones.
std::vector<std::string> GivenKeysText(const EffectiveSettings& settings);

// The player's settings file, read once at the start: its path, what it
// says, and the command line's part.
struct PlayerSettings {
  std::string path;
  SettingsFile file;
  CommandLineSettings commandLine;
  std::string cartridgeKey;  // the cartridge running, "" before one
  EffectiveSettings now;     // in force now
};
extern PlayerSettings playerSettings;

// Reads the file (a missing one is an empty one), writing each skipped
// line on standard error; a file that cannot be read is said there too.
void LoadPlayerSettings(const CommandLineSettings& commandLine);
// A cartridge has started: the settings in force become its own.
void StartCartridgeSettings(const std::string& cartridgeKey);
// Whether the running cartridge's own section gives the window's scale or
// full screen, which the window then takes.
bool CartridgeShapesWindow();
// Sets a setting in the running cartridge's section (or the common lines)
// of the file as it stands now, and writes it whole anew; a file that is
// there but cannot be read is left alone. False with the reason.
bool ChangeSetting(bool cartridgeSection, const std::string& name, const std::string& value,
                   std::string& reason);
void ResetPlayerSettings();

}  // namespace quazmir
