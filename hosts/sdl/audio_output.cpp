#include "hosts/sdl/audio_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <span>

namespace kestran::sdl {

namespace {
constexpr int kSampleRate = 44100;
// About 23 ms: on a loaded machine the audio thread, woken late, still
// keeps up, so that a bell is not drawn out over its silences.
constexpr Uint16 kBufferSamples = 1024;
// Half a second of silence: the sound server then suspends its output after
// its own idle time, and the next sound opens the device again.
constexpr std::int64_t kCloseAfterSilenceNs = 500'000'000;

// Sound libraries complain on standard error when they find no sound card;
// a machine without one is simply silent.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere >= 0) {
      dup2(nowhere, STDERR_FILENO);
      close(nowhere);
    }
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;
  ~QuietStandardError() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }

 private:
  int saved_ = -1;
};
}  // namespace

AudioOutput::~AudioOutput() {
  Close();
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioOutput::Start() {
  if (device_ != 0) return true;
  if (unavailable_) return false;
  const QuietStandardError quiet;
  if (!subsystem_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      unavailable_ = true;
      return false;
    }
    subsystem_ = true;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kBufferSamples;
  wanted.callback = &AudioOutput::Callback;
  wanted.userdata = this;
  SDL_AudioSpec got{};
  // The device may choose its own rate; the format and channels are kept.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    // No sound here; nor a thread watching for sound cards to appear.
    unavailable_ = true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return false;
  }
  generator_ = std::make_unique<ToneGenerator>(got.freq);
  silentSinceNs_ = -1;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioOutput::Close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  generator_.reset();
  // The audio drivers keep threads of their own while they are started.
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
}

std::int64_t AudioOutput::SteadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void AudioOutput::Callback(void* self, Uint8* stream, int length) {
  auto* output = static_cast<AudioOutput*>(self);
  auto* samples = reinterpret_cast<std::int16_t*>(stream);
  output->generator_->Fill(std::span<std::int16_t>(samples, static_cast<std::size_t>(length) / 2));
  // SDL holds the device's lock around the callback.
  if (!output->generator_->Silent()) {
    output->silentSinceNs_ = -1;
  } else if (output->silentSinceNs_ < 0) {
    output->silentSinceNs_ = SteadyNow();
  }
}

void AudioOutput::SpeakerOn(double frequency) {
  if (!Start()) return;
  SDL_LockAudioDevice(device_);
  generator_->SpeakerOn(frequency);
  silentSinceNs_ = -1;
  SDL_UnlockAudioDevice(device_);
}

void AudioOutput::SpeakerOff(double seconds) {
  if (device_ == 0) return;
  SDL_LockAudioDevice(device_);
  generator_->SpeakerOff(seconds);
  SDL_UnlockAudioDevice(device_);
}

void AudioOutput::Bell() {
  if (!Start()) return;
  SDL_LockAudioDevice(device_);
  generator_->Bell();
  silentSinceNs_ = -1;
  SDL_UnlockAudioDevice(device_);
}

std::int64_t AudioOutput::CloseDueNs() {
  if (device_ == 0) return -1;
  SDL_LockAudioDevice(device_);
  const std::int64_t due = generator_->Silent() && silentSinceNs_ >= 0 ? silentSinceNs_ + kCloseAfterSilenceNs : -1;
  SDL_UnlockAudioDevice(device_);
  return due;
}

void AudioOutput::Idle(std::int64_t nowNs) {
  if (device_ == 0) return;
  SDL_LockAudioDevice(device_);
  const bool silent = generator_->Silent();
  const std::int64_t silentSince = silentSinceNs_;
  SDL_UnlockAudioDevice(device_);
  // The silence began when the audio thread ran out of sound, not when the
  // host first looked after it (a drawing may have kept it from looking).
  if (silent && silentSince >= 0 && nowNs - silentSince >= kCloseAfterSilenceNs) Close();
}

}  // namespace kestran::sdl
