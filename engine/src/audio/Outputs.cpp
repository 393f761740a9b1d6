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

class DeviceOutput final : public Output
{
public:
    explicit DeviceOutput(System& system) : m_system(system) {}

    ~DeviceOutput() override
    {
        if (m_sdl == nullptr)
            return;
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
        self->m_system.Mix(reinterpret_cast<float*>(stream),
                           static_cast<size_t>(length) / (2 * sizeof(float)));
    }

    System& m_system;
    const SDLFunctions* m_sdl = nullptr; // null until Open loads it
    SDL_AudioDeviceID m_device = 0;
    bool m_subsystemStarted = false;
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
