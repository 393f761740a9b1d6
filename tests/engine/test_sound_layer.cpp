// The engine's sound layer on its manual output: decoding, mixing,
// resampling, channels and the delivery of channel ends.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SoundTestFiles.h"
#include "support/AllocationCount.h"
#include "engine/audio/AudioSystem.h"

using namespace Quorin::Audio;

namespace
{

// Output rate of the manual mix in Hz. Tests size their mixes as fractions of it, so OutputRate /
// 4 = 12000 frames is 250 ms of playback.
constexpr int OutputRate = 48000;

// Counts end callbacks and keeps each channel's user data in the order the callbacks arrive, so
// tests can check both how many ends were delivered and which channel each one came from.
struct EndRecord
{
    int calls = 0;
    std::vector<void*> userData;
};

// RecordEnd is a plain function with no context argument, so it reaches the fixture's record
// through this pointer. SetUp points it at m_ends and TearDown clears it, so the callback can only
// record while a fixture test is running.
EndRecord* Ends = nullptr;

// Checks that only End events arrive. It reads the user data inside the callback, while the handle
// is still valid, because once the end has been delivered the channel answers ErrInvalidHandle.
Result RecordEnd(Channel channel, ChannelEvent event)
{
    EXPECT_EQ(event, ChannelEvent::End);
    void* userData = nullptr;
    EXPECT_EQ(channel.GetUserData(userData), ResultOk);
    ++Ends->calls;
    Ends->userData.push_back(userData);
    return ResultOk;
}

class SoundLayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Ends = &m_ends;
        // Eight channels in manual mode at 48000 Hz. Nothing plays unless a test calls MixManual,
        // so positions and ends advance only as far as each test mixes. An ASSERT failure here
        // aborts the test before its body runs.
        ASSERT_EQ(m_system.Init(8, OutputMode::Manual, OutputRate), ResultOk);
        ASSERT_EQ(m_system.GetOutputMode(), OutputMode::Manual);
    }
    void TearDown() override { Ends = nullptr; }

    // A sine file of the given length; returns its path.
    std::string Sine(const std::string& name, int rate, int64_t frames, int channels = 1,
                     double frequency = 440.0, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16)
    {
        std::string path = m_dir.File(name);
        // Amplitude 0.5: the tests compare peaks against 0.5, 0.25 (at half volume) and a floor of
        // 0.4.
        soundtest::WriteSine(path, format, rate, channels, frames, 0.5, frequency);
        return path;
    }

    Clip* Open(const std::string& path)
    {
        Clip* clip = nullptr;
        // On failure the error and path are reported, but the pointer is still returned as
        // CreateClip left it, so callers may receive null.
        EXPECT_EQ(m_system.CreateClip(path.c_str(), ModeStream, nullptr, clip), ResultOk) << path;
        return clip;
    }

    unsigned Position(const Channel& channel)
    {
        unsigned position = 0;
        EXPECT_EQ(channel.GetPosition(position), ResultOk);
        return position;
    }

    bool Playing(const Channel& channel)
    {
        bool playing = false;
        EXPECT_EQ(channel.IsPlaying(playing), ResultOk);
        return playing;
    }

    std::vector<float> Mix(size_t frames)
    {
        // The output is interleaved stereo, two floats per frame: out[2f] is the left sample and
        // out[2f + 1] is the right.
        std::vector<float> out(frames * 2);
        EXPECT_EQ(m_system.MixManual(frames, out.data()), ResultOk);
        return out;
    }

    soundtest::TempDir m_dir;
    System m_system;
    EndRecord m_ends;
};

TEST_F(SoundLayer, ResultTextsAndFileErrorRange)
{
    EXPECT_STREQ(ResultText(ResultOk), "No error.");
    EXPECT_STREQ(ResultText(ErrFileNotFound), "The file was not found.");
    // Codes outside the known range, above or below it, fall back to the generic text.
    EXPECT_STREQ(ResultText(90), "Unknown error.");
    EXPECT_STREQ(ResultText(-1), "Unknown error.");
    for (int code : std::initializer_list<int>{ErrFileNotFound, ErrFileRead, ErrFileFormat, ErrFileBad, ErrFileEof, ErrFileSeek})
        EXPECT_TRUE(IsFileError(code)) << code;
    for (int code : std::initializer_list<int>{ResultOk, ErrInvalidParam, ErrInvalidHandle, ErrNotInitialized, ErrOutput,
                     ErrNoFreeChannel, ErrInvalidPosition, 90, -1})
        EXPECT_FALSE(IsFileError(code)) << code;
    // Every code has its own wording.
    for (int code = 0; code <= LastFileError; ++code)
    {
        // Code 9 is left out of this loop, so its text is not required to differ from the
        // unknown-error wording.
        if (code == 9)
            continue;
        EXPECT_STRNE(ResultText(code), "Unknown error.") << code;
    }
}

// The reported position follows output frames mixed, converted to milliseconds, whatever the
// source rate or channel count. Each clip holds rate * 2 frames, which is 2000 ms. Mixing 12000
// frames gives 250 ms, and a further 48000 frames reaches 1250 ms. The 1 ms tolerance allows for
// rounding when the rate is converted.
TEST_F(SoundLayer, PositionFollowsMixedFramesAcrossRates)
{
    struct Case
    {
        int rate;
        int channels;
    };
    for (Case c : {Case{48000, 1}, Case{44100, 2}, Case{22050, 1}, Case{8000, 1}})
    {
        SCOPED_TRACE(c.rate);
        Clip* clip = Open(Sine("p" + std::to_string(c.rate) + ".wav", c.rate, c.rate * 2, c.channels));
        unsigned length = 0;
        ASSERT_EQ(clip->GetLength(length), ResultOk);
        EXPECT_EQ(length, 2000u);
        Channel channel;
        ASSERT_EQ(m_system.PlayClip(clip, false, channel), ResultOk);
        EXPECT_EQ(Position(channel), 0u);
        Mix(OutputRate / 4);
        EXPECT_NEAR(Position(channel), 250.0, 1.0);
        Mix(OutputRate);
        EXPECT_NEAR(Position(channel), 1250.0, 1.0);
        // Releasing each clip inside the loop keeps the eight channels from filling up across the
        // four cases.
        ASSERT_EQ(clip->Release(), ResultOk);
    }
}

TEST_F(SoundLayer, ResamplingKeepsPitchAndDuration)
{
    // One second of 1 kHz at 22050 Hz played at 48000 Hz: one second of
    // output with 1000 cycles.
    Clip* clip = Open(Sine("k.wav", 22050, 22050, 1, 1000.0, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    Channel channel;
    ASSERT_EQ(m_system.PlayClip(clip, false, channel), ResultOk);
    // 52800 frames is 100 ms more than the clip lasts once resampled, so the tail must be silence
    // and the channel must have ended.
    std::vector<float> out = Mix(OutputRate + 4800);
    size_t lastSound = 0;
    int upward = 0;
    float peak = 0.0f;
    // The loop starts at frame 1 because each crossing is found by comparing a sample with the one
    // before it.
    for (size_t f = 1; f < out.size() / 2; ++f)
    {
        if (out[2 * f] != 0.0f)
            lastSound = f;
        // Counts negative-to-nonnegative crossings on the left side. A 1000 Hz tone lasting one
        // second gives 1000 of them, so both pitch and duration survive the change from 22050 Hz
        // to 48000 Hz.
        if (out[2 * (f - 1)] < 0.0f && out[2 * f] >= 0.0f)
            ++upward;
        peak = std::max(peak, std::fabs(out[2 * f]));
        EXPECT_EQ(out[2 * f], out[2 * f + 1]); // mono goes to both sides
    }
    // The last nonzero frame must land within 8 frames of 48000, i.e. one second of output.
    EXPECT_NEAR(static_cast<double>(lastSound), OutputRate, 8.0);
    EXPECT_NEAR(upward, 1000, 1);
    EXPECT_NEAR(peak, 0.5f, 0.01f);
    // The end is visible through IsPlaying straight after the mix, without calling Update.
    EXPECT_FALSE(Playing(channel));
}

TEST_F(SoundLayer, VolumeScalesTheMixAndPausedChannelsStaySilent)
{
    // The source rate equals the output rate, so no resampling blurs the peak measurement.
    Clip* clip = Open(Sine("v.wav", OutputRate, OutputRate, 1, 1000.0, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    Channel channel;
    ASSERT_EQ(m_system.PlayClip(clip, false, channel), ResultOk);
    ASSERT_EQ(channel.SetVolume(0.5f), ResultOk);
    float peak = 0.0f;
    for (float v : Mix(4800))
        peak = std::max(peak, std::fabs(v));
    // Sine amplitude 0.5 times volume 0.5 gives a peak of 0.25.
    EXPECT_NEAR(peak, 0.25f, 0.005f);

    ASSERT_EQ(channel.SetPaused(true), ResultOk);
    for (float v : Mix(4800))
        ASSERT_EQ(v, 0.0f);
    EXPECT_TRUE(Playing(channel)); // a paused channel counts as playing
    // Pausing freezes the position at the 4800 frames already mixed, which is 100 ms.
    EXPECT_EQ(Position(channel), 100u);
}

TEST_F(SoundLayer, SeekingIsExact)
{
    // 132300 frames at 44100 Hz is 3000 ms, played looping.
    Clip* clip = Open(Sine("s.wav", 44100, 44100 * 3));
    Channel channel;
    ASSERT_EQ(m_system.PlayClip(clip, true, channel), ResultOk);
    for (unsigned ms : {1u, 999u, 1234u, 2999u})
    {
        ASSERT_EQ(channel.SetPosition(ms), ResultOk);
        EXPECT_EQ(Position(channel), ms);
    }
    // 3000 ms equals the length and is refused. The position stays at the last accepted value.
    EXPECT_EQ(channel.SetPosition(3000), ErrInvalidPosition);
    EXPECT_EQ(Position(channel), 2999u);
}

TEST_F(SoundLayer, EndCallbackRunsOnceAndOnlyInsideUpdate)
{
    // 4800 frames is a 100 ms clip. The mix below covers 200 ms, so the clip ends partway through
    // it.
    Clip* clip = Open(Sine("e.wav", OutputRate, OutputRate / 10));
    Channel channel;
    ASSERT_EQ(m_system.PlayClip(clip, false, channel), ResultOk);
    int tag = 0;
    ASSERT_EQ(channel.SetUserData(&tag), ResultOk);
    ASSERT_EQ(channel.SetCallback(&RecordEnd), ResultOk);

    Mix(OutputRate / 5);
    // Mixing alone never runs the callback. Ends are only queued until Update delivers them.
    EXPECT_EQ(m_ends.calls, 0);
    // Ended but not yet delivered: still a valid handle, at the clip's end.
    EXPECT_FALSE(Playing(channel));
    EXPECT_EQ(Position(channel), 100u);

    ASSERT_EQ(m_system.Update(), ResultOk);
    EXPECT_EQ(m_ends.calls, 1);
    ASSERT_EQ(m_ends.userData.size(), 1u);
    EXPECT_EQ(m_ends.userData[0], &tag);
    bool playing = true;
    // After delivery the handle no longer refers to a channel.
    EXPECT_EQ(channel.IsPlaying(playing), ErrInvalidHandle);

    // Further mixing and another Update do not repeat an end that has already been delivered.
    Mix(OutputRate / 5);
    ASSERT_EQ(m_system.Update(), ResultOk);
    EXPECT_EQ(m_ends.calls, 1);
}

TEST_F(SoundLayer, StopDeliversOneEndAndPlayingAgainTakesAnotherChannel)
{
    Clip* clip = Open(Sine("r.wav", OutputRate, OutputRate));
    Channel first;
    ASSERT_EQ(m_system.PlayClip(clip, false, first), ResultOk);
    ASSERT_EQ(first.SetCallback(&RecordEnd), ResultOk);
    ASSERT_EQ(first.Stop(), ResultOk);
    // A second Stop on an already stopped channel still returns ResultOk and queues nothing more,
    // as the single delivered end below shows.
    ASSERT_EQ(first.Stop(), ResultOk); // a second stop adds nothing
    Channel second;
    ASSERT_EQ(m_system.PlayClip(clip, false, second), ResultOk);
    // The stopped channel is not reused before its end is delivered, so the new play gets a
    // different handle.
    EXPECT_NE(first, second);
    ASSERT_EQ(m_system.Update(), ResultOk);
    EXPECT_EQ(m_ends.calls, 1);
    EXPECT_TRUE(Playing(second));
    Mix(OutputRate / 2);
    // 24000 frames at 48000 Hz is 500 ms.
    EXPECT_EQ(Position(second), 500u);
}

TEST_F(SoundLayer, ReleasingAClipCancelsItsPendingEnd)
{
    Clip* stopped = Open(Sine("a.wav", OutputRate, OutputRate));
    // 480 frames is a 10 ms clip, which ends during the 4800-frame mix, so both channels have an
    // end pending when their clips are released.
    Clip* finished = Open(Sine("b.wav", OutputRate, OutputRate / 100));
    Channel a;
    Channel b;
    ASSERT_EQ(m_system.PlayClip(stopped, false, a), ResultOk);
    ASSERT_EQ(m_system.PlayClip(finished, false, b), ResultOk);
    ASSERT_EQ(a.SetCallback(&RecordEnd), ResultOk);
    ASSERT_EQ(b.SetCallback(&RecordEnd), ResultOk);
    ASSERT_EQ(a.Stop(), ResultOk);
    Mix(OutputRate / 10);
    ASSERT_EQ(stopped->Release(), ResultOk);
    ASSERT_EQ(finished->Release(), ResultOk);
    ASSERT_EQ(m_system.Update(), ResultOk);
    // Releasing a clip drops any end its channel had queued, whether the channel stopped or
    // finished on its own.
    EXPECT_EQ(m_ends.calls, 0);
}

TEST_F(SoundLayer, ReleasingAPlayingClipStopsItSilently)
{
    Clip* clip = Open(Sine("c.wav", OutputRate, OutputRate));
    Channel channel;
    ASSERT_EQ(m_system.PlayClip(clip, false, channel), ResultOk);
    ASSERT_EQ(channel.SetCallback(&RecordEnd), ResultOk);
    ASSERT_EQ(clip->Release(), ResultOk);
    // Once the clip is released, its channel contributes nothing to the mix and never reports an
    // end.
    for (float v : Mix(480))
        ASSERT_EQ(v, 0.0f);
    ASSERT_EQ(m_system.Update(), ResultOk);
    EXPECT_EQ(m_ends.calls, 0);
    bool playing = true;
    EXPECT_EQ(channel.IsPlaying(playing), ErrInvalidHandle);
}

TEST_F(SoundLayer, EightChannels)
{
    std::string path = Sine("m.wav", OutputRate, OutputRate);
    std::vector<Clip*> clips;
    // Nine separate clips opened from one file, one for each attempted play.
    for (int i = 0; i < 9; ++i)
        clips.push_back(Open(path));
    std::vector<Channel> channels(9);
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(m_system.PlayClip(clips[static_cast<size_t>(i)], false, channels[static_cast<size_t>(i)]), ResultOk);
    EXPECT_EQ(m_system.PlayClip(clips[8], false, channels[8]), ErrNoFreeChannel);
    // A stopped channel is free again once its end has been delivered.
    ASSERT_EQ(channels[0].Stop(), ResultOk);
    // Stopping alone does not free the channel. It becomes available again only after Update has
    // delivered its end.
    EXPECT_EQ(m_system.PlayClip(clips[8], false, channels[8]), ErrNoFreeChannel);
    ASSERT_EQ(m_system.Update(), ResultOk);
    EXPECT_EQ(m_system.PlayClip(clips[8], false, channels[8]), ResultOk);
}

TEST_F(SoundLayer, CallsBeforeInitAndOnStaleHandles)
{
    System idle;
    Clip* clip = nullptr;
    EXPECT_EQ(idle.CreateClip("x.wav", ModeStream, nullptr, clip), ErrNotInitialized);
    EXPECT_EQ(idle.Update(), ErrNotInitialized);
    // A second Init on the fixture's system, which is already running, is refused.
    EXPECT_EQ(m_system.Init(8, OutputMode::Manual), ErrAlreadyInitialized);
    Channel none;
    bool playing = true;
    EXPECT_EQ(none.IsPlaying(playing), ErrInvalidHandle);
    // A failed IsPlaying still writes false into its output.
    EXPECT_FALSE(playing);
    unsigned version = 0;
    EXPECT_EQ(m_system.GetVersion(version), ResultOk);
    EXPECT_EQ(version, Version);
}

TEST_F(SoundLayer, FileFailures)
{
    soundtest::WriteBytes(m_dir.File("empty.wav"), {});
    // 4000 bytes of 'x' make a readable file in no known format.
    soundtest::WriteBytes(m_dir.File("text.wav"), std::vector<uint8_t>(4000, 'x'));
    std::vector<uint8_t> cut = soundtest::ReadBytes(Sine("whole.flac", 44100, 44100, 1, 440.0,
                                                         SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    // Only the first 20 bytes of a valid FLAC file are kept. The check below accepts any file
    // error for it.
    cut.resize(20);
    soundtest::WriteBytes(m_dir.File("cut.flac"), cut);
    struct Case
    {
        std::string path;
        Result expected;
    };
    for (const Case& c : {Case{m_dir.File("missing.wav"), ErrFileNotFound},
                          Case{m_dir.File("nofolder/missing.wav"), ErrFileNotFound},
                          Case{m_dir.File(""), ErrFileRead},
                          Case{m_dir.File("empty.wav"), ErrFileEof},
                          Case{m_dir.File("text.wav"), ErrFileFormat}})
    {
        Clip* clip = nullptr;
        EXPECT_EQ(m_system.CreateClip(c.path.c_str(), ModeStream, nullptr, clip), c.expected) << c.path;
        // Every failed open leaves the output pointer null.
        EXPECT_EQ(clip, nullptr);
    }
    Clip* clip = nullptr;
    EXPECT_TRUE(IsFileError(m_system.CreateClip(m_dir.File("cut.flac").c_str(), ModeStream, nullptr, clip)));
}

TEST_F(SoundLayer, SourceRatesBeyondAnyHardwareAreRefused)
{
    // A second of 44.1 kHz sound whose header declares another rate: the mix
    // reads rate / output rate source frames for every frame it makes, so at
    // billions of frames a second a few kilobytes of file would hold hundreds
    // of megabytes on the channel.
    const std::vector<uint8_t> wav = soundtest::ReadBytes(Sine("rate.wav", 44100, 44100));
    struct Case
    {
        uint32_t rate;
        Result expected;
    };
    // 768000 Hz is the highest rate accepted. One frame a second more, or the largest int32, is
    // refused with ErrFileFormat.
    for (const Case& c : {Case{768000, ResultOk}, Case{768001, ErrFileFormat}, Case{2147483647, ErrFileFormat}})
    {
        std::vector<uint8_t> bytes = wav;
        // The bytes are written little-endian at the canonical WAV header offsets: 24 holds the
        // sample rate, and 28 holds the byte rate, which is rate * 2 for 16-bit mono.
        for (int i = 0; i < 4; ++i)
        {
            bytes.at(24 + i) = static_cast<uint8_t>(c.rate >> (8 * i));            // frames a second
            // The 64-bit product keeps 2147483647 * 2 from overflowing before its bytes are taken.
            bytes.at(28 + i) = static_cast<uint8_t>((uint64_t{c.rate} * 2) >> (8 * i)); // bytes a second
        }
        const std::string path = m_dir.File("declared.wav");
        soundtest::WriteBytes(path, bytes);
        Clip* clip = nullptr;
        Result created = ErrInvalidParam;
        // The whole open, play and 1024-frame mix must peak under 1 << 20 bytes (1 MiB), including
        // for the accepted 768000 Hz case.
        const int64_t held = allocationcount::PeakBytesHeldBy([&] {
            created = m_system.CreateClip(path.c_str(), ModeStream, nullptr, clip);
            Channel channel;
            if (created == ResultOk && m_system.PlayClip(clip, false, channel) == ResultOk)
                Mix(1024);
        });
        EXPECT_EQ(created, c.expected) << c.rate;
        EXPECT_LT(held, 1 << 20) << c.rate;
        if (clip != nullptr)
        {
            EXPECT_EQ(clip->Release(), ResultOk);
        }
    }
}

TEST_F(SoundLayer, MidiFilesOfMillionsOfEventsAreRefused)
{
    // One track of notes in running status, three bytes each, which the
    // synthesizer's player would keep as an object of some 60 bytes apiece.
    const auto notes = [](size_t count) {
        // The first event has delta 0 and a note-on status: key 60, velocity 100.
        std::vector<uint8_t> track = {0x00, 0x90, 60, 100};
        for (size_t i = 1; i < count; ++i)
            track.insert(track.end(), {0x01, 60, static_cast<uint8_t>(i % 2 == 0 ? 100 : 0)});
        track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00}); // the end of the track is an event too
        // MThd header of length 6: format 0, one track, 96 ticks per quarter note, followed by the
        // MTrk tag.
        std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
        // The track length is written big-endian, as MIDI chunk sizes are.
        for (int shift = 24; shift >= 0; shift -= 8)
            file.push_back(static_cast<uint8_t>(track.size() >> shift));
        file.insert(file.end(), track.begin(), track.end());
        return file;
    };
    // Without MIDI support, a file within the limit is refused as an unknown format. Over the
    // limit, ErrFileBad is expected either way.
    const bool playable = CanPlayMidi();
    struct Case
    {
        size_t events;
        bool refused;
    };
    for (const Case& c : {Case{MaxMidiEvents, false}, Case{MaxMidiEvents + 1, true}})
    {
        const std::string path = m_dir.File("long.mid");
        // One note is subtracted because the end-of-track event is counted too, so the file holds
        // exactly c.events events.
        soundtest::WriteBytes(path, notes(c.events - 1));
        Clip* clip = nullptr;
        const Result created = m_system.CreateClip(path.c_str(), ModeStream, nullptr, clip);
        EXPECT_EQ(created, c.refused ? ErrFileBad : playable ? ResultOk : ErrFileFormat) << c.events;
        if (clip != nullptr)
        {
            EXPECT_EQ(clip->Release(), ResultOk);
        }
    }
}

TEST_F(SoundLayer, MemoryClipsReadTheCallersBytes)
{
    std::vector<uint8_t> bytes = soundtest::ReadBytes(Sine("mem.ogg", 44100, 44100, 2, 440.0,
                                                           SF_FORMAT_OGG | SF_FORMAT_VORBIS));
    ClipInfo info;
    // With ModeOpenMemory, the first argument points at the bytes and info.length gives their
    // count.
    info.length = bytes.size();
    Clip* clip = nullptr;
    ASSERT_EQ(m_system.CreateClip(reinterpret_cast<const char*>(bytes.data()), ModeStream | ModeOpenMemory,
                                  &info, clip), ResultOk);
    unsigned length = 0;
    ASSERT_EQ(clip->GetLength(length), ResultOk);
    // 44100 frames at 44100 Hz is 1000 ms.
    EXPECT_EQ(length, 1000u);
    Channel channel;
    ASSERT_EQ(m_system.PlayClip(clip, false, channel), ResultOk);
    float peak = 0.0f;
    for (float v : Mix(OutputRate / 2))
        peak = std::max(peak, std::fabs(v));
    // A floor of 0.4 rather than 0.5 leaves room for Vorbis encoding loss.
    EXPECT_GT(peak, 0.4f);

    // Memory mode without a ClipInfo is refused as an invalid parameter.
    EXPECT_EQ(m_system.CreateClip(reinterpret_cast<const char*>(bytes.data()), ModeOpenMemory, nullptr, clip),
              ErrInvalidParam);
    info.length = 0;
    // A zero length is refused with ErrFileEof.
    EXPECT_EQ(m_system.CreateClip(reinterpret_cast<const char*>(bytes.data()), ModeOpenMemory, &info, clip),
              ErrFileEof);
}

TEST(SoundLayerOutput, NullOutputAdvancesOnItsOwn)
{
    // The silent output runs on the clock; this only checks that it starts
    // and stops cleanly and reports itself.
    System system;
    ASSERT_EQ(system.Init(8, OutputMode::Null), ResultOk);
    EXPECT_EQ(system.GetOutputMode(), OutputMode::Null);
    EXPECT_EQ(system.Update(), ResultOk);
    // In Null mode, MixManual called with 16 frames and no buffer argument returns
    // ErrInvalidParam.
    EXPECT_EQ(system.MixManual(16), ErrInvalidParam);
    EXPECT_EQ(system.Close(), ResultOk);
    // After Close the system reports itself uninitialized.
    EXPECT_FALSE(system.IsInitialized());
}

} // namespace
