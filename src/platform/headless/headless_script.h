// The headless runner's script: its steps, the parser that reads them from
// the script's text, and the ways a step leaves the program. Only the
// headless runner's own files include it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quazmir {

enum class StepKind {
  Keys,
  Hold,
  Release,
  Polls,
  Screenshot,
  Stats,
  Audio,
  Save,
  Load,
  Reset,
  Stop
};

struct ScriptStep {
  StepKind kind;
  int line;
  std::vector<std::string> keys;  // Keys, Hold, Release
  int64_t polls = 0;              // Polls
  std::string file;               // Screenshot, Stats, Audio, Save, Load
};

// Thrown through the program to leave it at once: `stop`, the end of the
// script, or a step that cannot be carried out. The program knows nothing
// of these, so no clean-up of its own runs, as after a power cut.
struct PowerCut {};
struct ScriptRanOut {};
struct StepFailed {
  std::string message;
};

// The script's text into its steps; false with a complaint that names the
// first wrong line.
bool ParseScript(std::string_view script, std::vector<ScriptStep>& steps, std::string& complaint);

// A step that cannot be carried out ends the run, naming its line.
[[noreturn]] void FailStep(int line, const std::string& problem);
[[noreturn]] void CannotWrite(int line, const std::string& file, const std::string& reason);

}  // namespace quazmir
