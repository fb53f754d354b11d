#include "platform/media/tone.h"

#include <alsa/asoundlib.h>

#include <chrono>
#include <cstdarg>
#include <thread>
#include <vector>

namespace {

constexpr unsigned kRate = 22050;
constexpr int16_t kAmplitude = 6000;

// ALSA reports a missing card on stderr; a missing device is an ordinary state here.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The device stays open between tones so that a tune's notes follow each other closely.
class TToneDevice {
public:
    ~TToneDevice() {
        if (pcm_)
            snd_pcm_close(pcm_);
    }

    snd_pcm_t* Get() {
        if (pcm_ || failed_)
            return pcm_;
        snd_lib_error_set_handler(QuietAlsa);
        // Non-blocking throughout, so that a stuck device cannot hang the program.
        if (snd_pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
            pcm_ = nullptr;
            failed_ = true;
            return nullptr;
        }
        if (snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate,
                               1, 100000) < 0) {
            snd_pcm_close(pcm_);
            pcm_ = nullptr;
            failed_ = true;
        }
        return pcm_;
    }

    void Drop() {
        if (pcm_) {
            snd_pcm_close(pcm_);
            pcm_ = nullptr;
        }
        failed_ = true;
    }

private:
    snd_pcm_t* pcm_ = nullptr;
    bool failed_ = false;
};

TToneDevice gDevice;

} // namespace

bool PlaySquareTone(uint32_t frequency, uint32_t milliseconds) {
    snd_pcm_t* pcm = gDevice.Get();
    if (!pcm || frequency == 0)
        return false;
    if (frequency > kRate / 2)
        frequency = kRate / 2;

    const size_t frames = size_t(uint64_t(kRate) * milliseconds / 1000);
    std::vector<int16_t> wave(frames);
    const double half = double(kRate) / frequency / 2;
    for (size_t i = 0; i < frames; ++i)
        wave[i] = (size_t(i / half) % 2) ? -kAmplitude : kAmplitude;

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds + 1000);
    size_t done = 0;
    snd_pcm_prepare(pcm);
    while (done < frames) {
        if (Clock::now() > deadline) {
            gDevice.Drop();
            return false;
        }
        snd_pcm_sframes_t n = snd_pcm_writei(pcm, wave.data() + done, frames - done);
        if (n == -EAGAIN) {
            snd_pcm_wait(pcm, 50);
            continue;
        }
        if (n < 0) {
            if (snd_pcm_recover(pcm, int(n), 1) < 0) {
                gDevice.Drop();
                return false;
            }
            continue;
        }
        done += size_t(n);
    }
    // Return when the tone has been heard, not merely queued.
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm, &delay) == 0 && delay > 0) {
        auto rest = std::chrono::microseconds(int64_t(delay) * 1000000 / kRate);
        if (Clock::now() + rest > deadline)
            rest = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        std::this_thread::sleep_for(rest);
    }
    snd_pcm_drop(pcm);
    return true;
}
