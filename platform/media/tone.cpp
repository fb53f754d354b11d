#include "platform/media/tone.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr unsigned kRate = 22050;
constexpr uint64_t kChunkFrames = kRate / 50; // 20 ms between looks at a new tone
constexpr int16_t kAmplitude = 6000;

// ALSA reports a missing card on stderr; a missing device is an ordinary state here.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// A feeding thread keeps the device busy while the caller waits for the tone in its own
// loop. The device stays open between tones so that a tune's notes follow each other closely.
class TSquareToneSink final : public TToneSink {
public:
    explicit TSquareToneSink(std::string device) : device_(std::move(device)) {}

    ~TSquareToneSink() override {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        if (worker_.joinable())
            worker_.join();
        if (pcm_)
            snd_pcm_close(pcm_);
    }

    bool StartTone(uint32_t frequency, uint32_t milliseconds) override {
        {
            std::lock_guard lock(mutex_);
            if (!Open())
                return false;
            frequency_ = std::min(frequency, kRate / 2);
            position_ = 0;
            framesLeft_ = uint64_t(kRate) * milliseconds / 1000;
            ++generation_;
        }
        wake_.notify_all();
        return true;
    }

    void StopTone() override {
        {
            std::lock_guard lock(mutex_);
            if (!pcm_)
                return;
            framesLeft_ = 0;
            dropQueued_ = true;
            ++generation_;
        }
        wake_.notify_all();
    }

private:
    // Called with the mutex held.
    bool Open() {
        if (pcm_ || failed_)
            return pcm_ != nullptr;
        snd_lib_error_set_handler(QuietAlsa);
        // Non-blocking throughout, so that a stuck device cannot hang the program.
        if (snd_pcm_open(&pcm_, device_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
            pcm_ = nullptr;
            failed_ = true;
            return false;
        }
        if (snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate,
                               1, 100000) < 0) {
            snd_pcm_close(pcm_);
            pcm_ = nullptr;
            failed_ = true;
            return false;
        }
        worker_ = std::thread([this] { Feed(); });
        return true;
    }

    void Feed() {
        std::vector<int16_t> wave(kChunkFrames);
        std::unique_lock lock(mutex_);
        while (!quit_ && pcm_) {
            if (dropQueued_) {
                dropQueued_ = false;
                snd_pcm_drop(pcm_);
                snd_pcm_prepare(pcm_);
            }
            if (framesLeft_ == 0) {
                wake_.wait(lock);
                continue;
            }
            const uint64_t generation = generation_;
            const size_t frames = size_t(std::min(framesLeft_, kChunkFrames));
            for (size_t i = 0; i < frames; ++i) {
                const uint64_t halfPeriods = (position_ + i) * 2 * frequency_ / kRate;
                wave[i] = frequency_ == 0 ? 0 : (halfPeriods & 1) ? -kAmplitude : kAmplitude;
            }
            lock.unlock();
            const bool written = Write(wave.data(), frames);
            lock.lock();
            if (!written) {
                // The device went away: from now on tones are silence.
                snd_pcm_close(pcm_);
                pcm_ = nullptr;
                failed_ = true;
                framesLeft_ = 0;
                return;
            }
            if (generation == generation_) {
                position_ += frames;
                framesLeft_ -= frames;
            }
        }
    }

    // Called without the mutex; only the feeding thread writes.
    bool Write(const int16_t* wave, size_t frames) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::seconds(1);
        size_t done = 0;
        while (done < frames) {
            if (Clock::now() > deadline)
                return false;
            snd_pcm_sframes_t n = snd_pcm_writei(pcm_, wave + done, frames - done);
            if (n == -EAGAIN) {
                snd_pcm_wait(pcm_, 20);
                continue;
            }
            if (n < 0) {
                if (snd_pcm_recover(pcm_, int(n), 1) < 0)
                    return false;
                continue;
            }
            done += size_t(n);
        }
        return true;
    }

    const std::string device_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread worker_;
    snd_pcm_t* pcm_ = nullptr;
    bool failed_ = false;
    bool quit_ = false;
    bool dropQueued_ = false;
    uint32_t frequency_ = 0;
    uint64_t position_ = 0;   // frames of the tone written
    uint64_t framesLeft_ = 0; // frames of the tone still to write
    uint64_t generation_ = 0; // moves on with every new tone or stop
};

TToneObserver gToneObserver;

// The program's tones: told to whoever listens, then sounded.
class TObservedToneSink final : public TToneSink {
public:
    explicit TObservedToneSink(std::unique_ptr<TToneSink> sink) : sink_(std::move(sink)) {}
    bool StartTone(uint32_t frequency, uint32_t milliseconds) override {
        if (gToneObserver)
            gToneObserver(frequency, milliseconds);
        return sink_->StartTone(frequency, milliseconds);
    }
    void StopTone() override { sink_->StopTone(); }

private:
    const std::unique_ptr<TToneSink> sink_;
};

} // namespace

std::unique_ptr<TToneSink> MakeSquareToneSink(const std::string& device) {
    return std::make_unique<TSquareToneSink>(device);
}

TToneSink& SquareTones() {
    static TObservedToneSink tones(MakeSquareToneSink("default"));
    return tones;
}

void ObserveTones(TToneObserver observer) {
    gToneObserver = std::move(observer);
}

bool PlaySquareTone(uint32_t frequency, uint32_t milliseconds) {
    if (frequency == 0 || !SquareTones().StartTone(frequency, milliseconds))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return true;
}
