// The program's sound system and its sounds, over the engine's sound layer
// (engine/audio). Main thread only.
#pragma once

#include <future>
#include <memory>
#include <string>

#include "engine/QuorinException.h"
#include "engine/audio/AudioSystem.h"
#include "foundation/Assets.h"

class Sound;

class SoundEngine
{
public:
    // output chooses where the sound goes once Init runs: the audio device
    // (falling back to silence in real time when there is none), or, for
    // tests, the manual output that only moves when it is told to.
    explicit SoundEngine(Quorin::Audio::OutputMode output = Quorin::Audio::OutputMode::Auto);
    // Waits up to two seconds for a device's opening still under way, and
    // as long for the device's closing; one that takes longer is left to its
    // thread, with the sound system it works on, for the rest of the process.
    ~SoundEngine();
    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    // Creates the sound system with 8 channels and logs its version (with
    // the device, once it is open). With
    // the audio device as output the device is opened on a worker thread
    // (asking the sound server or probing the devices takes a good part of
    // a start). Its channels are ready at once: sounds are created and
    // played without waiting for the device, and start with it. Only with
    // OutputMode::Device, whose failure leaves no sound system, do they wait
    // for it.
    void Init();
    // Before Init: Init readies the channels only, and the device's opening
    // waits for OpenDevice (a start shows its first frame sooner without
    // it). Sounds made meanwhile start with the device.
    void OpenDeviceLater() { m_deviceLater = true; }
    // Begins the opening that Init left for later, once; otherwise a no-op.
    void OpenDevice();
    // Runs the end callbacks of sounds that ended; once per tick. It never
    // waits for the device's opening; the first tick after it ended checks
    // its result.
    void Update();

    // A sound streamed from a music file on disk.
    std::unique_ptr<Sound> CreateSound(const std::string& path);
    // A sound played from an archive sound's bytes, which it keeps alive.
    std::unique_ptr<Sound> CreateSoundFromMemory(const AudioAsset& asset);

    // With throwOnError false: records the result as pending (a success
    // clears an earlier failure). With it true: throws a pending failure
    // first (once), then the result's own failure.
    void CheckResult(int result, bool throwOnError);
    static std::string GetErrorText(int result);

    // The sound layer underneath (null before Init), once it is open (it
    // waits for the device's opening); tests drive its manual output
    // through it.
    Quorin::Audio::System* GetSystem();

private:
    friend class Sound;
    void CheckNewClip(int result, Quorin::Audio::Clip* clip);
    // Waits for the opening that Init began, if any, and checks its result.
    void FinishOpening();
    // Waits for the opening only when its failure would leave no channels.
    void FinishOpeningIfItMayFail();
    void BeginOpening();
    void LogVersion();

    std::unique_ptr<Quorin::Audio::System> m_system;
    // The result of the sound system's opening while it runs on its thread.
    std::future<int> m_opening;
    int m_pendingResult = 0;
    Quorin::Audio::OutputMode m_output;
    bool m_deviceLater = false; // OpenDeviceLater
    bool m_deviceBegun = false; // the opening has been begun
};

class Sound
{
public:
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // From rest: starts at the start position (0 unless set at rest). A
    // paused sound restarts from 0; a playing one is left alone.
    void Play();
    void Stop();
    bool IsPlaying();
    bool IsPaused();
    void SetPaused(bool paused);
    unsigned GetPosition();
    unsigned GetLength();
    void SetPosition(unsigned position);
    float GetVolume() const { return m_volume; }
    void SetVolume(float volume);

    // The layer's channel-end callback: returns the sound that started the
    // channel to rest.
    static Quorin::Audio::Result ChannelCallback(Quorin::Audio::Channel channel,
                                                 Quorin::Audio::ChannelEvent event);

private:
    friend class SoundEngine;
    explicit Sound(Quorin::Audio::Clip* sound, SharedBytes data = nullptr);

    Quorin::Audio::Clip* m_sound = nullptr;
    Quorin::Audio::Channel m_channel;
    float m_volume = 1.0f;
    unsigned m_startPosition = 0;
    SharedBytes m_data;
};
