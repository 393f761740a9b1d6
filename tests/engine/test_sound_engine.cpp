// SoundEngine and Sound over the sound layer's manual output: the output
// moves only when a test mixes frames, so every position is exact.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "SoundTestFiles.h"
#include "engine/Sound.h"
#include "engine/SoundEngine.h"
#include "engine/audio/CodecLibraries.h"
#include "support/RefusedThreads.h"

using Quorin::Audio::OutputMode;

namespace
{

constexpr int OutputRate = 48000; // the manual output's rate

class SoundEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        soundtest::LoggedLines().clear();
        LogCallback = &soundtest::CaptureLog;
        m_engine = std::make_unique<SoundEngine>(OutputMode::Manual);
        m_engine->Init();
    }

    void TearDown() override
    {
        m_engine.reset();
        LogCallback = nullptr;
    }

    std::string Sine(const std::string& name, int rate, int64_t frames, int channels = 1,
                     int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16)
    {
        std::string path = m_dir.File(name);
        soundtest::WriteSine(path, format, rate, channels, frames);
        return path;
    }

    // Lets the output play the given milliseconds, then runs one tick.
    void Advance(unsigned ms, bool tick = true)
    {
        ASSERT_EQ(m_engine->GetSystem()->MixManual(static_cast<size_t>(ms) * OutputRate / 1000), 0);
        if (tick)
            m_engine->Update();
    }

    soundtest::TempDir m_dir;
    std::unique_ptr<SoundEngine> m_engine;
};

TEST_F(SoundEngineTest, InitLogsTheLayersVersion)
{
    EXPECT_TRUE(soundtest::Logged("FMOD version " + std::to_string(Quorin::Audio::Version)));
    m_engine.reset();
    EXPECT_TRUE(soundtest::Logged("SoundEngine dtor called"));
}

// Every extension that the playlists accept, each from a small file of its
// own kind: its length, and that it sounds and advances when played.
TEST_F(SoundEngineTest, EveryPlaylistExtensionPlays)
{
    struct Case
    {
        const char* name;
        double lengthMs;
        double tolerance;
        std::function<void(const std::string&)> write;
    };
    auto sine = [](int format, int rate, int channels) {
        return [=](const std::string& path) { soundtest::WriteSine(path, format, rate, channels, rate * 3 / 2); };
    };
    auto bytes = [](std::vector<uint8_t> (*make)()) {
        return [=](const std::string& path) { soundtest::WriteBytes(path, make()); };
    };
    auto wma = [](const std::string& path) { soundtest::WriteWma(path, 44100, 2, 44100 * 3 / 2); };
    const Case cases[] = {
        {"a.wav", 1500, 3, sine(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1)},
        {"a.aif", 1500, 3, sine(SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 22050, 2)},
        {"a.aiff", 1500, 3, sine(SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 48000, 1)},
        {"a.flac", 1500, 3, sine(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2)},
        {"a.ogg", 1500, 3, sine(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2)},
        {"a.mp3", 1500, 3, sine(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2)},
        // Lossy with whole codec blocks: the container's duration includes
        // the encoder's padding.
        {"a.wma", 1500, 50, wma},
        {"a.asf", 1500, 50, wma},
        {"a.mod", soundtest::ModuleLengthMs, 3, bytes(&soundtest::MakeMod)},
        {"a.s3m", soundtest::ModuleLengthMs, 3, bytes(&soundtest::MakeS3m)},
        {"a.xm", soundtest::ModuleLengthMs, 3, bytes(&soundtest::MakeXm)},
        {"a.mid", soundtest::MidiLengthMs, 3, bytes(&soundtest::MakeMidi)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir.File(c.name);
        c.write(path);
        if (std::string(c.name) == "a.mid" && !Quorin::Audio::CanPlayMidi())
        {
            EXPECT_THROW(m_engine->CreateSound(path), Quorin::SoundFileException);
            continue;
        }
        auto sound = m_engine->CreateSound(path);
        const unsigned length = sound->GetLength();
        EXPECT_NEAR(length, c.lengthMs, c.tolerance);
        sound->Play();
        std::vector<float> out(2 * 9600);
        ASSERT_EQ(m_engine->GetSystem()->MixManual(9600, out.data()), 0);
        float peak = 0.0f;
        for (float v : out)
            peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.05f);
        EXPECT_EQ(sound->GetPosition(), 200u);
        EXPECT_TRUE(sound->IsPlaying());
        sound->SetPosition(length - 1);
        EXPECT_EQ(sound->GetPosition(), length - 1);
        Advance(100);
        EXPECT_FALSE(sound->IsPlaying());
    }
}

TEST_F(SoundEngineTest, UnreadableFilesGiveFileErrors)
{
    // An ASF header with nothing behind it, a MIDI header without tracks, and
    // text named like a sound.
    std::vector<uint8_t> midi = soundtest::MakeMidi();
    midi.resize(14);
    soundtest::WriteBytes(m_dir.File("broken.wma"), soundtest::MakeAsfHead());
    soundtest::WriteBytes(m_dir.File("broken.mid"), midi);
    soundtest::WriteBytes(m_dir.File("text.mp3"), std::vector<uint8_t>(3000, 'a'));
    for (const char* name : {"broken.wma", "broken.mid", "text.mp3"})
        EXPECT_THROW(m_engine->CreateSound(m_dir.File(name)), Quorin::SoundFileException) << name;
    try
    {
        m_engine->CreateSound(m_dir.File("text.mp3"));
    }
    catch (const Quorin::SoundFileException& e)
    {
        EXPECT_STREQ(e.what(), "FMOD error: The file is not in a supported sound format.");
    }
}

// A WMA file at a path relative to the working folder, whose name begins
// with a word and a colon: FFmpeg took that word for the name of a protocol,
// so "Intro: Live.wma" was refused as a damaged file (no protocol "Intro")
// and "file:long.wma" played long.wma, another file.
TEST_F(SoundEngineTest, WmaFilesWhoseNamesLookLikeAddressesPlayThemselves)
{
    soundtest::WriteWma(m_dir.File("Intro: Live.wma"), 44100, 2, 44100 * 3 / 2);
    soundtest::WriteWma(m_dir.File("file:long.wma"), 44100, 2, 44100 * 3 / 2);
    soundtest::WriteWma(m_dir.File("long.wma"), 44100, 2, 44100 * 3);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(m_dir.File(""));
    for (const char* name : {"Intro: Live.wma", "file:long.wma"})
    {
        SCOPED_TRACE(name);
        try
        {
            EXPECT_NEAR(m_engine->CreateSound(name)->GetLength(), 1500, 50);
        }
        catch (const Quorin::SoundFileException& e)
        {
            ADD_FAILURE() << e.what();
        }
    }
    std::filesystem::current_path(before);
}

// A file deep in folders, at a path of 1024 bytes or more (the path field
// takes 4095): libsndfile copies the path into a buffer of its own and
// refused a longer one ("Supplied filename too long"), which came back as a
// file in no supported format, so that a WAV, AIFF, FLAC, Ogg or MP3 file
// there could not be assigned to a playlist entry. Every kind plays from
// there, a file that is no sound still fails as one, and no descriptor stays
// open on the folder.
TEST_F(SoundEngineTest, FilesAtTheLongestPathsPlay)
{
    std::filesystem::path deep = m_dir.File("");
    while (deep.string().size() < 3800)
        deep /= std::string(200, 'd');
    std::filesystem::create_directories(deep);
    auto sine = [](int format) {
        return [=](const std::string& path) { soundtest::WriteSine(path, format, 44100, 2, 44100 * 3 / 2); };
    };
    const struct
    {
        const char* name;
        double lengthMs;
        double tolerance;
        std::function<void(const std::string&)> write;
    } cases[] = {
        {"a.wav", 1500, 3, sine(SF_FORMAT_WAV | SF_FORMAT_PCM_16)},
        {"a.aiff", 1500, 3, sine(SF_FORMAT_AIFF | SF_FORMAT_PCM_16)},
        {"a.flac", 1500, 3, sine(SF_FORMAT_FLAC | SF_FORMAT_PCM_16)},
        {"a.ogg", 1500, 3, sine(SF_FORMAT_OGG | SF_FORMAT_VORBIS)},
        {"a.mp3", 1500, 3, sine(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III)},
        {"a.wma", 1500, 50, [](const std::string& path) { soundtest::WriteWma(path, 44100, 2, 44100 * 3 / 2); }},
        {"a.mod", soundtest::ModuleLengthMs, 3,
         [](const std::string& path) { soundtest::WriteBytes(path, soundtest::MakeMod()); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Written beside and moved: libsndfile writes no such path either.
        c.write(m_dir.File(c.name));
        const std::string path = (deep / c.name).string();
        std::filesystem::rename(m_dir.File(c.name), path);
        ASSERT_GT(path.size(), 3800u);
        try
        {
            EXPECT_NEAR(m_engine->CreateSound(path)->GetLength(), c.lengthMs, c.tolerance);
        }
        catch (const Quorin::SoundFileException& e)
        {
            ADD_FAILURE() << e.what();
        }
    }
    soundtest::WriteBytes((deep / "text.mp3").string(), std::vector<uint8_t>(3000, 'a'));
    EXPECT_THROW(m_engine->CreateSound((deep / "text.mp3").string()), Quorin::SoundFileException);

    size_t open = 0;
    for (const std::filesystem::directory_entry& fd : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        std::error_code error;
        open += std::filesystem::read_symlink(fd.path(), error).parent_path() == deep ? 1 : 0;
    }
    EXPECT_EQ(open, 0u);
}

TEST_F(SoundEngineTest, MissingFileIsASoundFileException)
{
    try
    {
        m_engine->CreateSound(m_dir.File("missing.ogg"));
        FAIL() << "no exception";
    }
    catch (const Quorin::SoundFileException& e)
    {
        EXPECT_STREQ(e.what(), "FMOD error: The file was not found.");
    }
    // And a file error is a sound-engine error, as the song player catches it.
    EXPECT_THROW(m_engine->CreateSound(m_dir.File("missing.ogg")), Quorin::SoundEngineException);
}

TEST_F(SoundEngineTest, SetPositionBoundsAndText)
{
    auto sound = m_engine->CreateSound(Sine("b.wav", 44100, 44100));
    const unsigned length = sound->GetLength();
    ASSERT_EQ(length, 1000u);
    try
    {
        sound->SetPosition(length);
        FAIL() << "no exception";
    }
    catch (const Quorin::SoundFileException&)
    {
        FAIL() << "not a file error";
    }
    catch (const Quorin::SoundEngineException& e)
    {
        EXPECT_STREQ(e.what(), "Sound::SetPosition: Cannot set position of '1000' on a sound of length 1000");
    }
    EXPECT_TRUE(soundtest::Logged("Set position to 1000"));
    EXPECT_NO_THROW(sound->SetPosition(length - 1));

    // The same while playing.
    sound->Play();
    EXPECT_THROW(sound->SetPosition(length), Quorin::SoundEngineException);
    sound->SetPosition(length - 1);
    EXPECT_EQ(sound->GetPosition(), length - 1);
}

TEST_F(SoundEngineTest, StartPositionIsUsedOnceThenClearedByTheEnd)
{
    auto sound = m_engine->CreateSound(Sine("c.wav", 48000, 48000));
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_FALSE(sound->IsPaused());
    EXPECT_EQ(sound->GetPosition(), 0u);

    sound->SetPosition(700);
    EXPECT_EQ(sound->GetPosition(), 0u); // at rest: stored, not applied
    sound->Play();
    EXPECT_TRUE(soundtest::Logged("Playing from 700..."));
    EXPECT_EQ(sound->GetPosition(), 700u);
    Advance(200);
    EXPECT_EQ(sound->GetPosition(), 900u);
    Advance(200); // runs out, and the tick returns it to rest
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(sound->GetPosition(), 0u);

    sound->Play();
    EXPECT_EQ(sound->GetPosition(), 0u);
    Advance(100);
    EXPECT_EQ(sound->GetPosition(), 100u);
}

TEST_F(SoundEngineTest, EndBeforeTheTickReadsAsTheEnd)
{
    auto sound = m_engine->CreateSound(Sine("d.wav", 48000, 24000));
    sound->Play();
    Advance(600, false);
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(sound->GetPosition(), sound->GetLength());
    m_engine->Update();
    EXPECT_EQ(sound->GetPosition(), 0u);
}

TEST_F(SoundEngineTest, PauseAndResumeKeepThePosition)
{
    auto sound = m_engine->CreateSound(Sine("e.wav", 44100, 44100 * 2));
    sound->Play();
    Advance(500);
    sound->SetPaused(true);
    EXPECT_TRUE(sound->IsPaused());
    EXPECT_TRUE(sound->IsPlaying());
    const unsigned paused = sound->GetPosition();
    EXPECT_NEAR(paused, 500.0, 1.0);
    Advance(1000);
    EXPECT_EQ(sound->GetPosition(), paused);
    sound->SetPaused(false);
    EXPECT_FALSE(sound->IsPaused());
    Advance(250);
    EXPECT_NEAR(sound->GetPosition(), paused + 250.0, 1.0);
}

TEST_F(SoundEngineTest, PlayRestartsAPausedSoundAndLeavesAPlayingOneAlone)
{
    auto sound = m_engine->CreateSound(Sine("f.wav", 48000, 96000));
    sound->Play();
    Advance(300);
    soundtest::LoggedLines().clear();
    sound->Play();
    EXPECT_EQ(sound->GetPosition(), 300u);
    EXPECT_TRUE(soundtest::Logged("Playing..."));
    EXPECT_FALSE(soundtest::Logged("Unpausing..."));

    sound->SetPaused(true);
    Advance(100);
    sound->Play();
    EXPECT_TRUE(soundtest::Logged("Unpausing..."));
    EXPECT_FALSE(sound->IsPaused());
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_EQ(sound->GetPosition(), 0u);
    Advance(100);
    EXPECT_EQ(sound->GetPosition(), 100u);
}

TEST_F(SoundEngineTest, StopRewindsAndPlayAgainWithinOneTickKeepsTheNewChannel)
{
    auto sound = m_engine->CreateSound(Sine("g.wav", 48000, 96000));
    sound->SetPosition(500);
    sound->Play();
    Advance(100);
    sound->Stop();
    EXPECT_FALSE(sound->IsPlaying());
    sound->Play(); // the old channel's end is still on its way
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_EQ(sound->GetPosition(), 0u);
    m_engine->Update();
    EXPECT_TRUE(sound->IsPlaying());
    Advance(200);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_EQ(sound->GetPosition(), 200u);
    sound->Stop();
    m_engine->Update();
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(sound->GetPosition(), 0u);
}

TEST_F(SoundEngineTest, DestroyedSoundGetsNoEnd)
{
    // A stopped sound and one that ran out, both destroyed before the tick
    // that would deliver their ends.
    auto stopped = m_engine->CreateSound(Sine("h.wav", 48000, 48000));
    auto finished = m_engine->CreateSound(Sine("i.wav", 48000, 480));
    stopped->Play();
    finished->Play();
    stopped->Stop();
    Advance(50, false);
    stopped.reset();
    finished.reset();
    EXPECT_TRUE(soundtest::Logged("Sound dtor called"));
    m_engine->Update(); // would write into the freed sounds if the ends came
    auto next = m_engine->CreateSound(Sine("j.wav", 48000, 48000));
    next->Play();
    Advance(100);
    EXPECT_EQ(next->GetPosition(), 100u);
}

TEST_F(SoundEngineTest, VolumeSetAtRestAppliesToTheNextPlay)
{
    auto sound = m_engine->CreateSound(Sine("k.wav", 48000, 48000));
    sound->SetVolume(0.5f);
    EXPECT_EQ(sound->GetVolume(), 0.5f);
    sound->Play();
    std::vector<float> out(2 * 4800);
    ASSERT_EQ(m_engine->GetSystem()->MixManual(4800, out.data()), 0);
    float peak = 0.0f;
    for (float v : out)
        peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.25f, 0.01f);
}

TEST_F(SoundEngineTest, MemorySoundKeepsItsBytesAlive)
{
    auto bytes = std::make_shared<std::vector<uint8_t>>(
        soundtest::ReadBytes(Sine("l.ogg", 44100, 44100, 2, SF_FORMAT_OGG | SF_FORMAT_VORBIS)));
    AudioAsset asset;
    asset.bytes = bytes;
    asset.size = bytes->size();
    std::weak_ptr<std::vector<uint8_t>> watch = bytes;
    auto sound = m_engine->CreateSoundFromMemory(asset);
    bytes.reset();
    asset.bytes.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(sound->GetLength(), 1000u);
    sound->Play();
    Advance(300);
    EXPECT_EQ(sound->GetPosition(), 300u);
    sound.reset();
    EXPECT_TRUE(watch.expired());

    // A count beyond the bytes, and no bytes at all, are refused.
    AudioAsset bad;
    EXPECT_THROW(m_engine->CreateSoundFromMemory(bad), Quorin::SoundEngineException);
    bad.bytes = std::make_shared<std::vector<uint8_t>>(10, 0);
    bad.size = 11;
    EXPECT_THROW(m_engine->CreateSoundFromMemory(bad), Quorin::SoundEngineException);
    bad.size = 10;
    EXPECT_THROW(m_engine->CreateSoundFromMemory(bad), Quorin::SoundFileException);
}

TEST_F(SoundEngineTest, ErrorTextsAndExceptionKinds)
{
    using namespace Quorin::Audio;
    EXPECT_EQ(SoundEngine::GetErrorText(ErrFileNotFound), "FMOD error: The file was not found.");
    EXPECT_EQ(SoundEngine::GetErrorText(90), "FMOD error: Unknown error.");
    EXPECT_EQ(SoundEngine::GetErrorText(-3), "FMOD error: Unknown error.");

    EXPECT_NO_THROW(m_engine->CheckResult(ResultOk, true));
    for (int code = FirstFileError; code <= LastFileError; ++code)
        EXPECT_THROW(m_engine->CheckResult(code, true), Quorin::SoundFileException) << code;
    try
    {
        m_engine->CheckResult(ErrNoFreeChannel, true);
        FAIL() << "no exception";
    }
    catch (const Quorin::SoundFileException&)
    {
        FAIL() << "not a file error";
    }
    catch (const Quorin::SoundEngineException& e)
    {
        EXPECT_STREQ(e.what(), "FMOD error: All channels are in use.");
    }
    try
    {
        m_engine->CheckResult(90, true);
        FAIL() << "no exception";
    }
    catch (const Quorin::SoundEngineException& e)
    {
        EXPECT_STREQ(e.what(), "FMOD error: Unknown error.");
    }
}

TEST_F(SoundEngineTest, PendingFailureIsReportedOnce)
{
    using namespace Quorin::Audio;
    m_engine->CheckResult(ErrInvalidHandle, false);
    try
    {
        m_engine->CheckResult(ResultOk, true);
        FAIL() << "no exception";
    }
    catch (const Quorin::SoundEngineException&)
    {
        FAIL() << "a pending failure is a plain runtime error";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "FMOD Critical error with previous operation: 2");
    }
    EXPECT_NO_THROW(m_engine->CheckResult(ResultOk, true));

    // A pending file failure is a file exception; a later success recorded
    // without throwing clears a pending failure.
    m_engine->CheckResult(ErrFileRead, false);
    EXPECT_THROW(m_engine->CheckResult(ResultOk, true), Quorin::SoundFileException);
    EXPECT_NO_THROW(m_engine->CheckResult(ResultOk, true));
    m_engine->CheckResult(ErrInvalidHandle, false);
    m_engine->CheckResult(ResultOk, false);
    EXPECT_NO_THROW(m_engine->CheckResult(ResultOk, true));

    // Sounds keep working after a reported failure, and a failure reported
    // over a play or a creation leaves no channel or sound behind.
    const std::string path = Sine("m.wav", 48000, 48000);
    auto sound = m_engine->CreateSound(path);
    for (int i = 0; i < 10; ++i)
    {
        m_engine->CheckResult(ErrInvalidHandle, false);
        EXPECT_THROW(sound->Play(), std::runtime_error);
        EXPECT_FALSE(sound->IsPlaying());
        m_engine->CheckResult(ErrInvalidHandle, false);
        EXPECT_THROW(m_engine->CreateSound(path), std::runtime_error);
        m_engine->Update();
    }
    std::vector<std::unique_ptr<Sound>> sounds;
    for (int i = 0; i < 8; ++i)
    {
        sounds.push_back(m_engine->CreateSound(path));
        EXPECT_NO_THROW(sounds.back()->Play());
    }
    sounds.clear();
    sound->Play();
    EXPECT_TRUE(sound->IsPlaying());
}

TEST_F(SoundEngineTest, CallsBeforeInitThrow)
{
    SoundEngine idle(OutputMode::Manual);
    EXPECT_THROW(idle.CreateSound(m_dir.File("x.wav")), Quorin::SoundEngineException);
    EXPECT_THROW(idle.Update(), Quorin::SoundEngineException);
}

TEST(SoundEngineDevice, InitWithoutADeviceKeepsRunning)
{
    // Without a usable audio device (as on test machines) the engine falls
    // back to silent real-time output instead of failing start-up.
    soundtest::LoggedLines().clear();
    LogCallback = &soundtest::CaptureLog;
    {
        SoundEngine engine;
        ASSERT_NO_THROW(engine.Init());
        const OutputMode mode = engine.GetSystem()->GetOutputMode();
        EXPECT_TRUE(mode == OutputMode::Device || mode == OutputMode::Null);
        if (mode == OutputMode::Null)
        {
            int notes = 0;
            for (const std::string& line : soundtest::LoggedLines())
                notes += line.rfind("Sound output: no audio device could be opened", 0) == 0 ? 1 : 0;
            EXPECT_EQ(notes, 1);
        }
        EXPECT_NO_THROW(engine.Update());
    }
    LogCallback = nullptr;
}

TEST(SoundEngineDevice, IsUsableRightAfterInitWhileTheDeviceOpens)
{
    // The device opens on a thread of its own: a tick right after Init
    // neither fails nor waits for it, a sound made at once plays, and an
    // engine destroyed at once waits for the opening instead of crashing.
    soundtest::TempDir dir;
    const std::string path = dir.File("tone.wav");
    soundtest::WriteSine(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 44100 / 2);
    {
        SoundEngine engine;
        engine.Init();
        EXPECT_NO_THROW(engine.Update());
        std::unique_ptr<Sound> sound = engine.CreateSound(path);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->GetLength(), 500u);
        sound->Play();
        EXPECT_TRUE(sound->IsPlaying());
        EXPECT_NO_THROW(engine.Update());
    }
    {
        SoundEngine engine;
        engine.Init();
    }
}

// The audio device library in SDL's place whose opening waits until the
// test releases it (support/HeldSoundDevice.cpp), and its controls.
class HeldDevice
{
public:
    HeldDevice()
    {
        // Never unloaded: an opening left to its thread may still be in it.
        m_library = dlopen(ZEPHRA_HELD_SOUND_DEVICE, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (m_library == nullptr)
            throw std::runtime_error(dlerror());
        Resolve("HeldDeviceReset", Reset);
        Resolve("HeldDeviceRelease", Release);
        Resolve("HeldDeviceOpened", Opened);
        Resolve("HeldDevicePull", Pull);
        Resolve("HeldDeviceMostOpeningsAtOnce", MostOpeningsAtOnce);
        Resolve("HeldDeviceHoldClose", HoldClose);
        Resolve("HeldDeviceClosing", Closing);
        Resolve("HeldDevicePulling", Pulling);
        Quorin::Audio::ReplaceCodecLibraryForTesting(Quorin::Audio::SoundDeviceLibrarySoname(),
                                                     ZEPHRA_HELD_SOUND_DEVICE);
    }

    ~HeldDevice()
    {
        Quorin::Audio::ReplaceCodecLibraryForTesting(Quorin::Audio::SoundDeviceLibrarySoname(), "");
        dlclose(m_library);
    }

    void (*Reset)(int rate, bool fails) = nullptr;
    void (*Release)() = nullptr;
    bool (*Opened)() = nullptr;
    bool (*Pull)(float* out, int frames) = nullptr;
    int (*MostOpeningsAtOnce)() = nullptr;
    void (*HoldClose)(bool held) = nullptr;
    bool (*Closing)() = nullptr;
    bool (*Pulling)() = nullptr;

private:
    template <typename Function>
    void Resolve(const char* name, Function& function)
    {
        function = reinterpret_cast<Function>(dlsym(m_library, name));
        if (function == nullptr)
            throw std::runtime_error(std::string("no ") + name);
    }

    void* m_library = nullptr;
};

TEST(SoundEngineDevice, SoundsStartWithoutWaitingForASlowDeviceAndPlayOnceItOpens)
{
    // A sound made and started while the device still opens comes back at
    // once; it plays from its start when the device opens, at whatever rate
    // the device granted, and with no device at all it plays silently.
    struct Case
    {
        const char* name;
        int grantedRate;
        bool fails;
        OutputMode opened;
    };
    const Case cases[] = {
        {"the rate asked for", 48000, false, OutputMode::Device},
        {"another rate", 44100, false, OutputMode::Device},
        {"no device", 48000, true, OutputMode::Null},
    };
    soundtest::TempDir dir;
    const std::string path = dir.File("tone.wav");
    soundtest::WriteSine(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 48000 / 5);
    HeldDevice held;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        held.Reset(c.grantedRate, c.fails);
        soundtest::LoggedLines().clear();
        LogCallback = &soundtest::CaptureLog;
        {
            SoundEngine engine;
            engine.Init();
            std::unique_ptr<Sound> sound = engine.CreateSound(path);
            sound->Play();
            EXPECT_TRUE(sound->IsPlaying());
            EXPECT_EQ(sound->GetLength(), 200u);
            EXPECT_NO_THROW(engine.Update());
            EXPECT_FALSE(held.Opened()) << "the sound waited for the device's opening";

            held.Release();
            ASSERT_EQ(engine.GetSystem()->GetOutputMode(), c.opened);
            EXPECT_TRUE(sound->IsPlaying());
            int notes = 0;
            for (const std::string& line : soundtest::LoggedLines())
                notes += line.rfind("Sound output: no audio device could be opened", 0) == 0 ? 1 : 0;
            EXPECT_EQ(notes, c.fails ? 1 : 0);
            if (c.opened == OutputMode::Device)
            {
                // Nothing was lost while the device opened: a tenth of a
                // second at the granted rate plays the clip's first tenth.
                EXPECT_EQ(sound->GetPosition(), 0u);
                std::vector<float> out(static_cast<size_t>(c.grantedRate / 10) * 2);
                ASSERT_TRUE(held.Pull(out.data(), c.grantedRate / 10));
                EXPECT_EQ(sound->GetPosition(), 100u);
                float loudest = 0.0f;
                for (float sample : out)
                    loudest = std::max(loudest, std::fabs(sample));
                EXPECT_GT(loudest, 0.4f);
            }
            else
            {
                // The silent output plays it in real time to its end.
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (sound->IsPlaying() && std::chrono::steady_clock::now() < giveUp)
                {
                    engine.Update();
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                EXPECT_FALSE(sound->IsPlaying());
            }
            EXPECT_NO_THROW(engine.Update());
        }
        LogCallback = nullptr;
    }
}

TEST(SoundEngineDevice, AnEngineWhoseOpeningHangsIsDestroyedWithoutWaitingForIt)
{
    // An opening that does not end (a sound server or session bus that
    // never answers) must not keep the program from ending: the engine
    // waits a little, then leaves the opening to its thread. The held device
    // would hold it for ten seconds.
    HeldDevice held;
    held.Reset(48000, false);
    soundtest::LoggedLines().clear();
    LogCallback = &soundtest::CaptureLog;
    const auto start = std::chrono::steady_clock::now();
    {
        SoundEngine engine;
        engine.Init();
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    LogCallback = nullptr;
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_FALSE(held.Opened());
    EXPECT_TRUE(soundtest::Logged("SoundEngine: the sound device's opening has not ended; it is left to its thread"));

    // Once the device answers, the opening left behind ends on a sound
    // system that is still there: the device pulls its mix from it.
    held.Release();
    std::vector<float> out(480 * 2);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool pulled = false;
    while (!(pulled = held.Pull(out.data(), 480)) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(pulled);
}

TEST(SoundEngineDevice, AnEngineWhoseDeviceDoesNotCloseIsDestroyedWithoutWaitingForIt)
{
    // SDL closes a device by waiting for its thread, which waits in the
    // device's write for as long as that blocks: a sound server that stopped
    // answering, a stalled USB or Bluetooth device. The program must end all
    // the same, as with an opening that does not end. The held device holds
    // its closing for ten seconds.
    soundtest::TempDir dir;
    const std::string path = dir.File("tone.wav");
    soundtest::WriteSine(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 48000 / 5);
    HeldDevice held;
    held.Reset(48000, false);
    held.Release();
    soundtest::LoggedLines().clear();
    LogCallback = &soundtest::CaptureLog;
    {
        SoundEngine engine;
        engine.Init();
        ASSERT_EQ(engine.GetSystem()->GetOutputMode(), OutputMode::Device);
        std::unique_ptr<Sound> sound = engine.CreateSound(path);
        sound->Play();
        std::vector<float> out(480 * 2);
        ASSERT_TRUE(held.Pull(out.data(), 480));
        held.HoldClose(true);
    }
    LogCallback = nullptr;
    EXPECT_TRUE(held.Closing()) << "the engine waited for the device's closing";
    EXPECT_TRUE(soundtest::Logged("SoundEngine: the sound device's closing has not ended; it is left to its thread"));

    // Once the device lets go, the closing left behind ends on a sound
    // system that is still there.
    held.HoldClose(false);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (held.Closing() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(held.Closing());
}

TEST(SoundEngineDevice, AnEngineWithNoThreadForItsClosingClosesTheDeviceItself)
{
    // The closing's wait is bounded on a thread of its own; with none to be
    // had (a limit on the user's processes reached as the program ends) the
    // engine closes the device on its own thread, and the program ends.
    HeldDevice held;
    held.Reset(48000, false);
    held.Release();
    soundtest::LoggedLines().clear();
    LogCallback = &soundtest::CaptureLog;
    std::vector<float> out(480 * 2);
    auto engine = std::make_unique<SoundEngine>();
    engine->Init();
    ASSERT_EQ(engine->GetSystem()->GetOutputMode(), OutputMode::Device);
    ASSERT_TRUE(held.Pull(out.data(), 480));
    {
        refusedthreads::RefusedThreads refused;
        engine.reset();
    }
    LogCallback = nullptr;
    EXPECT_FALSE(held.Pull(out.data(), 480)) << "the device was left open";
    EXPECT_TRUE(soundtest::Logged("SoundEngine: no thread for the sound device's closing (Resource temporarily "
                                  "unavailable); it is closed here"));
}

TEST(SoundEngineDevice, ADeviceThatTakesItsMixAtOnceIsHeldToThePaceOfPlaying)
{
    // ALSA's "null" device (or its "file" plugin writing to disk) takes each
    // block the moment it is mixed, and SDL asks for the next at once: the
    // mix must not run on a core of its own as fast as it can, ending every
    // sound at once. Pulled without pause for half a second, the device gets
    // about that much of the clip and its second of lead, far from all of
    // it (an unbounded mix gives thousands of seconds' worth).
    constexpr int Rate = 8000;
    soundtest::TempDir dir;
    const std::string path = dir.File("long.wav");
    soundtest::WriteSine(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, Rate, 1, Rate * 20);
    HeldDevice held;
    held.Reset(Rate, false);
    held.Release();
    SoundEngine engine;
    engine.Init();
    ASSERT_EQ(engine.GetSystem()->GetOutputMode(), OutputMode::Device);
    std::unique_ptr<Sound> sound = engine.CreateSound(path);
    sound->Play();

    constexpr int Block = 256;
    std::vector<float> out(Block * 2);
    long pulled = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < until && held.Pull(out.data(), Block))
        pulled += Block;
    engine.Update();
    EXPECT_LT(pulled, Rate * 10);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_LT(sound->GetPosition(), 10000u);
}

TEST(SoundEngineDevice, AnEngineClosesAtOnceWhileItsDeviceIsHeldToPace)
{
    // SDL's thread holds its lock while it waits in the mix for the pace,
    // and closing the device takes that lock: a close must end the wait. The
    // device asks for eight seconds at once, so it waits nearly seven seconds
    // past its lead, longer than the engine waits for a closing.
    constexpr int Rate = 8000;
    HeldDevice held;
    held.Reset(Rate, false);
    held.Release();
    soundtest::LoggedLines().clear();
    LogCallback = &soundtest::CaptureLog;
    std::thread device;
    {
        SoundEngine engine;
        engine.Init();
        ASSERT_EQ(engine.GetSystem()->GetOutputMode(), OutputMode::Device);
        device = std::thread([&held] {
            std::vector<float> out(Rate * 8 * 2);
            held.Pull(out.data(), Rate * 8);
        });
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!held.Pulling() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(held.Pulling());
    }
    device.join();
    LogCallback = nullptr;
    EXPECT_FALSE(soundtest::Logged("SoundEngine: the sound device's closing has not ended; it is left to its thread"));
}

TEST(SoundEngineDevice, AnOpeningWaitsUntilOneLeftBehindHasLeftTheDeviceLibrary)
{
    // SDL's audio is not safe from two threads at once. An engine made after
    // one whose opening was left to its thread opens its device only once
    // that opening is out of the library; both then end.
    HeldDevice held;
    held.Reset(48000, false);
    {
        SoundEngine left;
        left.Init();
    }
    SoundEngine engine;
    engine.Init();
    // Long enough for the second opening to reach the library if it could.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    held.Release();
    EXPECT_EQ(engine.GetSystem()->GetOutputMode(), OutputMode::Device);
    EXPECT_EQ(held.MostOpeningsAtOnce(), 1);
}

TEST(SoundEngineDevice, ADeviceLeftForLaterOpensOnlyWhenAskedAndItsSoundsStartWithIt)
{
    soundtest::TempDir dir;
    const std::string path = dir.File("tone.wav");
    soundtest::WriteSine(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 48000 / 5);
    HeldDevice held;
    held.Reset(48000, false);
    // Released from the start: an opening begun by Init would end at once.
    held.Release();
    SoundEngine engine;
    engine.OpenDeviceLater();
    engine.Init();
    std::unique_ptr<Sound> sound = engine.CreateSound(path);
    sound->Play();
    EXPECT_NO_THROW(engine.Update());
    EXPECT_EQ(engine.GetSystem()->GetOutputMode(), OutputMode::Auto);
    EXPECT_FALSE(held.Opened());

    engine.OpenDevice();
    engine.OpenDevice();
    ASSERT_EQ(engine.GetSystem()->GetOutputMode(), OutputMode::Device);
    EXPECT_TRUE(sound->IsPlaying());
    std::vector<float> out(4800 * 2);
    ASSERT_TRUE(held.Pull(out.data(), 4800));
    EXPECT_EQ(sound->GetPosition(), 100u);
    EXPECT_NO_THROW(engine.Update());
}

} // namespace
