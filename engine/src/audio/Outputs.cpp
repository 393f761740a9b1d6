#include "Output.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "CodecLibraries.h"
#include "engine/audio/AudioSystem.h"

namespace Quorin::Audio
{

namespace
{

// The device's pulls are held to PaceMargin times the pace of playing, once
// they are PaceLead seconds ahead of the clock: a device that takes each block
// the moment it is mixed (ALSA's "null" device, its "file" plugin writing to
// disk) would otherwise have SDL's thread mix as fast as a core can, ending
// every sound at once. A real device runs ahead by its buffer at most, and
// its clock is off by far less than the margin, so it is never held.
constexpr double PaceMargin = 1.05;
constexpr double PaceLead = 1.0; // seconds

class DeviceOutput final : public Output
{
public:
    explicit DeviceOutput(System& system) : m_system(system) {}

    ~DeviceOutput() override
    {
        if (m_sdl == nullptr)
            return;
        // SDL's thread holds the lock that closing takes while it waits for
        // the pace: the wait ends now, and no other follows.
        {
            std::lock_guard<std::mutex> lock(m_paceMutex);
            m_closing = true;
        }
        m_paceWake.notify_all();
        std::lock_guard<std::mutex> turn(m_sdl->turn);
        if (m_device != 0)
            m_sdl->SDL_CloseAudioDevice(m_device);
        if (m_subsystemStarted)
            m_sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open(int& sampleRate, std::string& error)
    {
        // Loaded here, not with the program: it maps dozens of libraries.
        m_sdl = SDL(error);
        if (m_sdl == nullptr)
            return false;
        // An opening stuck in the library keeps its turn: the openings after
        // it wait on their own threads, which their engines leave behind.
        std::lock_guard<std::mutex> turn(m_sdl->turn);
        // SDL is here only for the audio device: it must not take over the
        // process's interrupt and termination signals.
        m_sdl->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (m_sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        {
            error = m_sdl->SDL_GetError();
            return false;
        }
        m_subsystemStarted = true;

        SDL_AudioSpec wanted{};
        wanted.freq = sampleRate;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = 2;
        wanted.samples = 1024;
        wanted.callback = &DeviceOutput::Callback;
        wanted.userdata = this;
        SDL_AudioSpec granted{};
        m_device = m_sdl->SDL_OpenAudioDevice(nullptr, 0, &wanted, &granted, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (m_device == 0)
        {
            error = m_sdl->SDL_GetError();
            return false;
        }
        sampleRate = granted.freq;
        m_rate = granted.freq;
        return true;
    }

    void Start() override
    {
        std::lock_guard<std::mutex> turn(m_sdl->turn);
        m_sdl->SDL_PauseAudioDevice(m_device, 0);
    }

private:
    static void SDLCALL Callback(void* user, Uint8* stream, int length)
    {
        auto* self = static_cast<DeviceOutput*>(user);
        const size_t frames = static_cast<size_t>(length) / (2 * sizeof(float));
        self->Pace(frames);
        self->m_system.Mix(reinterpret_cast<float*>(stream), frames);
    }

    // On SDL's thread only.
    void Pace(size_t frames)
    {
        const auto now = std::chrono::steady_clock::now();
        if (m_pulled == 0)
            m_firstPull = now;
        m_pulled += frames;
        const double elapsed = std::chrono::duration<double>(now - m_firstPull).count();
        const double ahead = static_cast<double>(m_pulled) / m_rate - (elapsed * PaceMargin + PaceLead);
        if (ahead <= 0.0)
            return;
        std::unique_lock<std::mutex> lock(m_paceMutex);
        m_paceWake.wait_for(lock, std::chrono::duration<double>(ahead / PaceMargin), [this] { return m_closing; });
    }

    System& m_system;
    const SDLFunctions* m_sdl = nullptr; // null until Open loads it
    SDL_AudioDeviceID m_device = 0;
    bool m_subsystemStarted = false;
    int m_rate = 48000; // the rate granted
    std::chrono::steady_clock::time_point m_firstPull;
    uint64_t m_pulled = 0; // frames pulled since the first pull
    std::mutex m_paceMutex;
    std::condition_variable m_paceWake;
    bool m_closing = false;
};

class NullOutput final : public Output
{
public:
    NullOutput(System& system, int sampleRate) : m_system(system), m_sampleRate(sampleRate)
    {
        m_thread = std::thread([this] { Run(); });
    }

    ~NullOutput() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

private:
    void Run()
    {
        constexpr size_t Block = 1024;
        std::vector<float> buffer(Block * 2);
        const auto start = std::chrono::steady_clock::now();
        uint64_t mixed = 0;
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop)
        {
            m_wake.wait_for(lock, std::chrono::milliseconds(10));
            if (m_stop)
                break;
            auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::steady_clock::now() - start).count();
            uint64_t due = static_cast<uint64_t>(static_cast<long double>(elapsed) * m_sampleRate / 1e9L);
            lock.unlock();
            while (mixed < due)
            {
                size_t n = static_cast<size_t>(due - mixed < Block ? due - mixed : Block);
                m_system.Mix(buffer.data(), n);
                mixed += n;
            }
            lock.lock();
        }
    }

    System& m_system;
    int m_sampleRate;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace

std::unique_ptr<Output> OpenDeviceOutput(System& system, int& sampleRate, std::string& error)
{
    auto output = std::make_unique<DeviceOutput>(system);
    if (!output->Open(sampleRate, error))
        return nullptr;
    return output;
}

std::unique_ptr<Output> OpenNullOutput(System& system, int sampleRate)
{
    return std::make_unique<NullOutput>(system, sampleRate);
}

} // namespace Quorin::Audio
