// The sound codecs' libraries (libsndfile, libopenmpt, FFmpeg, FluidSynth)
// are loaded when the first file that needs each is opened, not mapped with
// the program; without one, the files that need it fail as unsupported ones
// do. SDL is loaded when the audio device is opened; without it the sound
// runs silent. This program links the engine alone, so nothing else maps the
// libraries for it (its sound files are written byte by byte).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "support/MappedLibraries.h"
#include "SoundTestFiles.h"
#include "engine/Sound.h"
#include "engine/SoundEngine.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/CodecLibraries.h"
#include "foundation/Log.h"

namespace
{

using testsupport::Mapped;

// First in this file: nothing before it has opened a device.
TEST(SoundDeviceLibrary, IsMappedOnlyWhenTheDeviceIsOpened)
{
    const std::string soname = Quorin::Audio::SoundDeviceLibrarySoname();
    {
        SoundEngine engine(Quorin::Audio::OutputMode::Manual);
        engine.Init();
        EXPECT_FALSE(Mapped(soname)) << soname << " is mapped before the device is opened";
    }
    // SDL's own silent driver: a device that opens on any machine.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        SoundEngine engine(Quorin::Audio::OutputMode::Auto);
        engine.Init();
        EXPECT_EQ(engine.GetSystem()->GetOutputMode(), Quorin::Audio::OutputMode::Device);
        EXPECT_TRUE(Mapped(soname));
    }
    unsetenv("SDL_AUDIODRIVER");
}

// Without SDL the program runs silent, with the same note as when no device
// opens; a device asked for by itself fails as a device that does not open.
TEST(SoundDeviceLibrary, AMissingLibraryRunsSilent)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string soname = Quorin::Audio::SoundDeviceLibrarySoname();
    Quorin::Audio::ReplaceCodecLibraryForTesting(soname, "libzephra-not-installed.so.0");
    soundtest::LoggedLines().clear();
    LogCallback = &soundtest::CaptureLog;
    {
        SoundEngine engine(Quorin::Audio::OutputMode::Auto);
        ASSERT_NO_THROW(engine.Init());
        EXPECT_EQ(engine.GetSystem()->GetOutputMode(), Quorin::Audio::OutputMode::Null);
        EXPECT_NO_THROW(engine.Update());
    }
    int notes = 0;
    for (const std::string& line : soundtest::LoggedLines())
    {
        if (line.rfind("Sound output: no audio device could be opened (cannot load libzephra-not-installed.so.0", 0) ==
            0)
            ++notes;
    }
    EXPECT_EQ(notes, 1);
    LogCallback = nullptr;

    Quorin::Audio::System system;
    EXPECT_EQ(system.Init(8, Quorin::Audio::OutputMode::Device), Quorin::Audio::ErrOutput);

    Quorin::Audio::ReplaceCodecLibraryForTesting(soname, "");
    unsetenv("SDL_AUDIODRIVER");
}

// The positions of the libraries in CodecLibrarySonames().
enum CodecLibrary : size_t
{
    AvFormat,
    AvCodec,
    AvUtil,
    SwResample,
    FluidSynth,
    Sndfile,
    OpenMpt,
    CodecLibraryCount
};

// A sound file of each kind with the libraries it needs.
struct FileKind
{
    const char* file;
    bool playable; // false: a damaged file, refused whatever is loaded
    std::vector<size_t> needs;
};

// In the order of the first test below: each file is the first to need its
// libraries. The damaged ASF file still needs FFmpeg to be judged.
const FileKind FileKinds[] = {
    {"a.wav", true, {Sndfile}},
    {"a.mod", true, {OpenMpt}},
    {"broken.wma", false, {AvFormat, AvCodec, AvUtil, SwResample}},
    {"a.mid", true, {FluidSynth}},
};

bool Needs(const FileKind& kind, size_t library)
{
    return std::find(kind.needs.begin(), kind.needs.end(), library) != kind.needs.end();
}

bool IsMidi(const FileKind& kind)
{
    return Needs(kind, FluidSynth);
}

class CodecLibrariesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_engine = std::make_unique<SoundEngine>(Quorin::Audio::OutputMode::Manual);
        m_engine->Init();
        soundtest::WriteBytes(m_dir.File("a.wav"), soundtest::MakeWav(22050, 2, 4410));
        soundtest::WriteBytes(m_dir.File("a.mod"), soundtest::MakeMod());
        soundtest::WriteBytes(m_dir.File("a.mid"), soundtest::MakeMidi());
        soundtest::WriteBytes(m_dir.File("broken.wma"), soundtest::MakeAsfHead());
    }

    void TearDown() override
    {
        LogCallback = nullptr;
        for (const std::string& soname : Quorin::Audio::CodecLibrarySonames())
            Quorin::Audio::ReplaceCodecLibraryForTesting(soname, "");
        m_engine.reset();
    }

    soundtest::TempDir m_dir;
    std::unique_ptr<SoundEngine> m_engine;
};

TEST_F(CodecLibrariesTest, AreMappedOnlyWhenTheirFirstFileIsOpened)
{
    const std::vector<std::string> sonames = Quorin::Audio::CodecLibrarySonames();
    ASSERT_EQ(sonames.size(), size_t{CodecLibraryCount});
    if (Mapped(Quorin::Audio::SoundDeviceLibrarySoname()))
        GTEST_SKIP() << "a test before this one in the same process opened an audio device, whose sound "
                        "server's client maps libsndfile";
    for (const std::string& soname : sonames)
        EXPECT_FALSE(Mapped(soname)) << soname << " is mapped before any sound is opened";

    std::vector<bool> needed(sonames.size(), false);
    for (const FileKind& kind : FileKinds)
    {
        if (IsMidi(kind) && !Quorin::Audio::CanPlayMidi())
            GTEST_SKIP() << "no General MIDI soundfont installed";
        if (kind.playable)
        {
            EXPECT_NO_THROW(m_engine->CreateSound(m_dir.File(kind.file))) << kind.file;
        }
        else
        {
            EXPECT_THROW(m_engine->CreateSound(m_dir.File(kind.file)), Quorin::SoundFileException) << kind.file;
        }
        for (size_t library : kind.needs)
            needed[library] = true;
        for (size_t i = 0; i < sonames.size(); ++i)
            EXPECT_EQ(Mapped(sonames[i]), needed[i]) << sonames[i] << " after " << kind.file;
    }
}

// Each library missing in turn: the files that need it fail as unsupported
// ones do, with the reason logged once however often they are asked for;
// every other file plays on.
TEST_F(CodecLibrariesTest, AMissingLibraryFailsLikeAnUnsupportedFile)
{
    const std::vector<std::string> sonames = Quorin::Audio::CodecLibrarySonames();
    ASSERT_EQ(sonames.size(), size_t{CodecLibraryCount});
    LogCallback = &soundtest::CaptureLog;
    for (size_t missing = 0; missing < sonames.size(); ++missing)
    {
        Quorin::Audio::ReplaceCodecLibraryForTesting(sonames[missing], "libzephra-not-installed.so.0");
        soundtest::LoggedLines().clear();
        bool asked = false;
        for (const FileKind& kind : FileKinds)
        {
            if (IsMidi(kind) && !Quorin::Audio::CanPlayMidi())
                continue; // without a soundfont the library is never asked for
            const std::string file = m_dir.File(kind.file);
            if (!Needs(kind, missing))
            {
                if (kind.playable)
                {
                    EXPECT_NO_THROW(m_engine->CreateSound(file)) << kind.file << " without " << sonames[missing];
                }
                continue;
            }
            asked = true;
            for (int attempt = 0; attempt < 2; ++attempt)
            {
                try
                {
                    m_engine->CreateSound(file);
                    ADD_FAILURE() << "no exception for " << kind.file << " without " << sonames[missing];
                }
                catch (const Quorin::SoundFileException& e)
                {
                    EXPECT_STREQ(e.what(), "FMOD error: The file is not in a supported sound format.")
                        << kind.file << " without " << sonames[missing];
                }
            }
        }
        int notes = 0;
        for (const std::string& line : soundtest::LoggedLines())
        {
            if (line.rfind("Sound: cannot load libzephra-not-installed.so.0: ", 0) == 0)
                ++notes;
        }
        EXPECT_EQ(notes, asked ? 1 : 0) << "without " << sonames[missing];
        Quorin::Audio::ReplaceCodecLibraryForTesting(sonames[missing], "");
    }
}

} // namespace
