#include "engine/SoundEngine.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "EngineLog.h"

using Quorin::Audio::Channel;
using Quorin::Audio::ChannelEvent;
using Quorin::Audio::Clip;
using Quorin::Audio::ClipInfo;
using Quorin::Audio::Result;

namespace
{

// The engine through which every sound checks its results and plays: the
// first engine that created a sound, until that engine is destroyed.
SoundEngine* SoundsEngine = nullptr;

constexpr int EngineChannels = 8;

// How long an engine being destroyed waits for its device's opening, and
// then for its closing. Both run in the system's sound libraries: an opening
// can wait for ever on a sound server or session bus that does not answer,
// and SDL closes a device by waiting for its thread, which waits in the
// device's write for as long as that blocks (a sound server that stopped,
// a stalled device). The program has to end all the same.
constexpr auto OpeningWaitAtEnd = std::chrono::seconds(2);

// An opening or a closing that had not ended when its engine was destroyed,
// with the sound system it works on: its thread still uses both, so they are
// kept for the rest of the process.
struct LeftOpening
{
    std::future<int> opening;
    std::unique_ptr<Quorin::Audio::System> system;
};

void LeaveOpeningBehind(LeftOpening left)
{
    // Never destroyed: a future of std::async waits for its thread when it
    // is, and the system must outlive the opening. Engines live on the main
    // thread only, so no lock.
    static std::vector<LeftOpening>* const openings = new std::vector<LeftOpening>;
    openings->push_back(std::move(left));
}

// Sounds cannot outlive their engine: a late call becomes an exception
// instead of a call into a closed sound system.
void RequireEngine()
{
    if (SoundsEngine == nullptr)
        throw Quorin::SoundEngineException(SoundEngine::GetErrorText(Quorin::Audio::ErrNotInitialized));
}

// Checks a sound's result through the engine of the sounds.
void CheckSoundResult(Result result)
{
    RequireEngine();
    SoundsEngine->CheckResult(result, true);
}

} // namespace

// ---------------------------------------------------------------------------
// SoundEngine

SoundEngine::SoundEngine(Quorin::Audio::OutputMode output) : m_output(output)
{
}

SoundEngine::~SoundEngine()
{
    Quorin::EngineLog("SoundEngine dtor called");
    if (m_opening.valid() && m_opening.wait_for(OpeningWaitAtEnd) != std::future_status::ready)
    {
        Quorin::EngineLog("SoundEngine: the sound device's opening has not ended; it is left to its thread");
        LeaveOpeningBehind({std::move(m_opening), std::move(m_system)});
    }
    // Only a device's closing waits on the sound libraries.
    if (m_system != nullptr && m_system->GetOutputMode() == Quorin::Audio::OutputMode::Device)
    {
        Quorin::Audio::System* system = m_system.get();
        std::future<int> closing;
        try
        {
            closing = std::async(std::launch::async, [system] { return static_cast<int>(system->Close()); });
        }
        catch (const std::system_error& error)
        {
            // No thread to spare (a limit on the user's processes reached):
            // thrown out of a destructor, this ended the program. The
            // device is closed here instead, without the bound on its wait.
            Quorin::EngineLog("SoundEngine: no thread for the sound device's closing (%s); it is closed here",
                              error.what());
            system->Close();
        }
        if (closing.valid() && closing.wait_for(OpeningWaitAtEnd) != std::future_status::ready)
        {
            Quorin::EngineLog("SoundEngine: the sound device's closing has not ended; it is left to its thread");
            LeaveOpeningBehind({std::move(closing), std::move(m_system)});
        }
    }
    else if (m_system != nullptr)
    {
        m_system->Close();
    }
    if (SoundsEngine == this)
        SoundsEngine = nullptr;
}

void SoundEngine::Init()
{
    if (m_system == nullptr)
        m_system = std::make_unique<Quorin::Audio::System>();
    const bool device =
        m_output == Quorin::Audio::OutputMode::Auto || m_output == Quorin::Audio::OutputMode::Device;
    if (!device)
    {
        CheckResult(m_system->Init(EngineChannels, m_output), true);
        LogVersion();
        return;
    }
    // The channels here, the device on the worker: sounds made meanwhile
    // wait in their channels and start when the device pulls its first mix.
    CheckResult(m_system->Prepare(EngineChannels), true);
    if (!m_deviceLater)
        BeginOpening();
}

void SoundEngine::OpenDevice()
{
    if (m_deviceLater && m_system != nullptr && m_system->IsInitialized())
        BeginOpening();
}

void SoundEngine::BeginOpening()
{
    if (m_deviceBegun)
        return;
    m_deviceBegun = true;
    Quorin::Audio::System* system = m_system.get();
    const Quorin::Audio::OutputMode output = m_output;
    m_opening =
        std::async(std::launch::async, [system, output] { return static_cast<int>(system->OpenOutput(output)); });
}

void SoundEngine::FinishOpening()
{
    if (!m_opening.valid())
        return;
    CheckResult(m_opening.get(), true);
    // After the opening's own lines, which its thread may have written.
    LogVersion();
}

void SoundEngine::LogVersion()
{
    unsigned version = 0;
    CheckResult(m_system->GetVersion(version), true);
    Quorin::EngineLog("FMOD version %u", version);
}

void SoundEngine::FinishOpeningIfItMayFail()
{
    // Without a device, Auto runs silent: its opening cannot fail.
    if (m_output == Quorin::Audio::OutputMode::Device)
        FinishOpening();
}

Quorin::Audio::System* SoundEngine::GetSystem()
{
    FinishOpening();
    return m_system.get();
}

void SoundEngine::Update()
{
    if (m_opening.valid() && m_opening.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        FinishOpening();
    // Sounds stopped while the device opens end here too.
    CheckResult(m_system != nullptr ? m_system->Update() : Quorin::Audio::ErrNotInitialized, true);
}

std::unique_ptr<Sound> SoundEngine::CreateSound(const std::string& path)
{
    FinishOpeningIfItMayFail();
    if (SoundsEngine == nullptr)
        SoundsEngine = this;
    Clip* clip = nullptr;
    const Result result = m_system != nullptr
                              ? m_system->CreateClip(path.c_str(), Quorin::Audio::ModeStream, nullptr, clip)
                              : Quorin::Audio::ErrNotInitialized;
    CheckNewClip(result, clip);
    return std::unique_ptr<Sound>(new Sound(clip));
}

std::unique_ptr<Sound> SoundEngine::CreateSoundFromMemory(const AudioAsset& asset)
{
    FinishOpeningIfItMayFail();
    if (SoundsEngine == nullptr)
        SoundsEngine = this;
    Result result = Quorin::Audio::ErrNotInitialized;
    Clip* clip = nullptr;
    if (m_system != nullptr)
    {
        // The count must lie within the bytes it describes.
        if (asset.bytes == nullptr || asset.size > asset.bytes->size())
        {
            result = Quorin::Audio::ErrInvalidParam;
        }
        else
        {
            ClipInfo info;
            info.length = static_cast<size_t>(asset.size);
            result = m_system->CreateClip(reinterpret_cast<const char*>(asset.bytes->data()),
                                          Quorin::Audio::ModeStream | Quorin::Audio::ModeOpenMemory,
                                          &info, clip);
        }
    }
    CheckNewClip(result, clip);
    return std::unique_ptr<Sound>(new Sound(clip, asset.bytes));
}

void SoundEngine::CheckNewClip(int result, Clip* clip)
{
    try
    {
        CheckResult(result, true);
    }
    catch (...)
    {
        // A pending failure thrown over a clip that did open: no sound will
        // own it, so it goes now.
        if (clip != nullptr)
            clip->Release();
        throw;
    }
}

void SoundEngine::CheckResult(int result, bool throwOnError)
{
    if (!throwOnError)
    {
        m_pendingResult = result;
        return;
    }
    if (m_pendingResult != 0)
    {
        // Reported once: the calls after this one answer for themselves.
        const int pending = m_pendingResult;
        m_pendingResult = 0;
        if (Quorin::Audio::IsFileError(pending))
            throw Quorin::SoundFileException(GetErrorText(pending));
        throw std::runtime_error("FMOD Critical error with previous operation: " + std::to_string(pending));
    }
    if (result != 0)
    {
        if (Quorin::Audio::IsFileError(result))
            throw Quorin::SoundFileException(GetErrorText(result));
        throw Quorin::SoundEngineException(GetErrorText(result));
    }
}

std::string SoundEngine::GetErrorText(int result)
{
    return std::string("FMOD error: ") + Quorin::Audio::ResultText(result);
}

// ---------------------------------------------------------------------------
// Sound

Sound::Sound(Clip* sound, SharedBytes data) : m_sound(sound), m_data(std::move(data))
{
}

Sound::~Sound()
{
    Quorin::EngineLog("Sound dtor called");
    // Releasing the clip also stops its channel and cancels an end event
    // still on its way to ChannelCallback, which would otherwise reach this
    // sound after it is gone.
    if (SoundsEngine != nullptr && m_sound != nullptr)
        SoundsEngine->CheckResult(m_sound->Release(), false);
}

void Sound::Play()
{
    Quorin::EngineLog("Playing...");
    if (IsPaused())
    {
        CheckSoundResult(m_channel.SetPosition(0));
        Quorin::EngineLog("Unpausing...");
        CheckSoundResult(m_channel.SetPaused(false));
        return;
    }
    if (IsPlaying())
        return;

    // Started paused in both cases and let go only when position, end
    // callback and volume are in place, so the output never plays the first
    // moments at the wrong volume.
    RequireEngine();
    Channel channel;
    // Not GetSystem: a sound plays without waiting for the device.
    const Result started = SoundsEngine->m_system->PlayClip(m_sound, true, channel);
    try
    {
        CheckSoundResult(started);
    }
    catch (...)
    {
        // A pending failure thrown over a channel that did start: it is
        // stopped rather than left paused without an owner.
        if (channel)
            channel.Stop();
        throw;
    }
    m_channel = channel;
    if (m_startPosition != 0)
    {
        Quorin::EngineLog("Playing from %u...", m_startPosition);
        SetPosition(m_startPosition);
    }
    CheckSoundResult(m_channel.SetUserData(this));
    CheckSoundResult(m_channel.SetCallback(&Sound::ChannelCallback));
    SetVolume(m_volume);
    CheckSoundResult(m_channel.SetPaused(false));
}

void Sound::Stop()
{
    if (m_channel)
    {
        RequireEngine();
        CheckSoundResult(m_channel.Stop());
    }
    m_startPosition = 0;
}

bool Sound::IsPlaying()
{
    if (!m_channel)
        return false;
    RequireEngine();
    bool playing = false;
    CheckSoundResult(m_channel.IsPlaying(playing));
    return playing;
}

bool Sound::IsPaused()
{
    if (!m_channel)
        return false;
    RequireEngine();
    bool paused = false;
    CheckSoundResult(m_channel.GetPaused(paused));
    return paused;
}

void Sound::SetPaused(bool paused)
{
    if (m_channel)
    {
        RequireEngine();
        CheckSoundResult(m_channel.SetPaused(paused));
    }
}

unsigned Sound::GetPosition()
{
    if (!m_channel)
        return 0;
    RequireEngine();
    unsigned position = 0;
    CheckSoundResult(m_channel.GetPosition(position));
    return position;
}

unsigned Sound::GetLength()
{
    RequireEngine();
    unsigned length = 0;
    CheckSoundResult(m_sound->GetLength(length));
    return length;
}

void Sound::SetPosition(unsigned position)
{
    Quorin::EngineLog("Set position to %u", position);
    const unsigned length = GetLength();
    if (position >= length)
    {
        throw Quorin::SoundEngineException("Sound::SetPosition: Cannot set position of '" +
                                           std::to_string(position) + "' on a sound of length " +
                                           std::to_string(length));
    }
    if (m_channel)
    {
        RequireEngine();
        CheckSoundResult(m_channel.SetPosition(position));
    }
    else
        m_startPosition = position;
}

void Sound::SetVolume(float volume)
{
    m_volume = volume;
    if (m_channel)
    {
        RequireEngine();
        CheckSoundResult(m_channel.SetVolume(volume));
    }
}

Result Sound::ChannelCallback(Channel channel, ChannelEvent event)
{
    if (event != ChannelEvent::End)
        return Quorin::Audio::ResultOk;
    void* userData = nullptr;
    if (channel.GetUserData(userData) != Quorin::Audio::ResultOk || userData == nullptr)
        return Quorin::Audio::ResultOk;
    Sound* sound = static_cast<Sound*>(userData);
    // Only the sound's current channel returns it to rest: after a stop and
    // a new play within one tick, the old channel's end must leave the new
    // channel alone.
    if (sound->m_channel == channel)
    {
        sound->m_channel = Channel();
        sound->m_startPosition = 0;
    }
    return Quorin::Audio::ResultOk;
}
