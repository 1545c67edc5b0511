// The headless runner's WAV file: the header and the samples of each frame.
#include "platform/headless/wav_recorder.h"

#include <string_view>

#include "platform/headless/headless_script.h"

namespace quazmir {

namespace {

void Put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, static_cast<uint16_t>(value & 0xFFFF));
  Put16(out, static_cast<uint16_t>(value >> 16));
}

void PutText(std::vector<uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

bool WavRecorder::Open(std::string& reason) {
  counted_ = 0;
  if (!file_.Open(name_, reason)) return false;
  if (PutHeader(0, reason)) return true;
  file_.Discard();  // no header, no sound file: nothing is left
  return false;
}

void WavRecorder::PlaySoundFrame(std::span<const int16_t> samples) {
  std::vector<uint8_t> bytes;
  bytes.reserve(samples.size() * 2);
  for (int16_t sample : samples) {
    const auto value = static_cast<uint16_t>(sample);
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
  }
  const auto grown = static_cast<uint32_t>(counted_ + bytes.size());
  std::string reason;
  if (!file_.PutAt(kHeaderBytes + counted_, bytes, reason) || !PutHeader(grown, reason)) {
    file_.CutTo(kHeaderBytes + counted_);
    CannotWrite(line_, name_, reason);
  }
  counted_ = grown;
}

bool WavRecorder::PutHeader(uint32_t dataBytes, std::string& reason) {
  std::vector<uint8_t> header;
  PutText(header, "RIFF");
  Put32(header, kHeaderBytes - 8 + dataBytes);
  PutText(header, "WAVEfmt ");
  Put32(header, 16);  // the format block's size
  Put16(header, 1);   // PCM
  Put16(header, 1);   // mono
  Put32(header, kSoundSampleRate);
  Put32(header, kSoundSampleRate * 2);  // bytes a second
  Put16(header, 2);                     // bytes a sample
  Put16(header, 16);                    // bits a sample
  PutText(header, "data");
  Put32(header, dataBytes);
  return file_.PutAt(0, header, reason);
}

}  // namespace quazmir
