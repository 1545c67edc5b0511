// The headless runner's sound, into a WAV file: PCM, 16-bit, mono, 48,000
// Hz. The header is brought up to date after every frame, so the file is
// whole whenever the run stops. A write that fails ends the run; the file is
// cut back to the frames its header counts, so it stays whole then too.
// Only the headless runner's own files include it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/files/output_files.h"
#include "platform/sound/sound_output.h"

namespace quazmir {

class WavRecorder : public SoundSink {
 public:
  // `line` is the script line of the audio step, named when a write fails.
  WavRecorder(int line, std::string name) : line_(line), name_(std::move(name)) {}

  bool Open(std::string& reason);
  bool Close(std::string& reason) { return file_.Close(reason); }
  const std::string& Name() const { return name_; }

  void PlaySoundFrame(std::span<const int16_t> samples) override;

 private:
  static constexpr uint32_t kHeaderBytes = 44;

  bool PutHeader(uint32_t dataBytes, std::string& reason);

  int line_;
  std::string name_;
  GrowingFile file_;
  uint32_t counted_ = 0;  // the data bytes the header on disk counts
};

}  // namespace quazmir
