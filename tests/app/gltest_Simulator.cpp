// The Simulator with its window in this process, the timer under the test's
// control: the frames of the intro and the configuration window, each taken
// at an exact moment, read back from the window's buffer (GUI included) and
// written as a PNG test artefact (frame_*.png in the test's working
// directory); the close sequence with its save failures; and the window's
// keys, sizes and full screen; and the layout that a nowcast's page count
// chooses when the simulation starts.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <zephra/BuildSettings.h>

#include "app/ProfileFile.h"
#include "app/Simulator.h"
#include "app/StartUpTimeline.h"
#include "feeds/Endpoints.h"
#include "feeds/HMACArchive.h"
#include "feeds/RadarData.h"
#include "foundation/DataManager.h"
#include "foundation/Crypto.h"
#include "foundation/Log.h"
#include "presentation/Flavor.h"
#include "presentation/support/TestSegment.h"
#include "segments/Almanac.h"
#include "segments/CurrentConditions92.h"
#include "segments/ExtendedForecast.h"
#include "segments/LatestObs92.h"
#include "segments/LocalForecast.h"
#include "segments/LocalUpdate.h"
#include "segments/Outlook9209.h"
#include "segments/RadarSegment.h"
#include "segments/support/TextScreenData.h"
#include "support/ProgramRun.h"
#include "support/WindowCapture.h"
#include "support/X11Client.h"

// Last: the X headers' macros (None, Bool, Status) are not for the headers
// above.
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

namespace
{

constexpr uint64_t Nanoseconds = 1000000000ull;

using apptest::Frame;

bool IsWhite(const RGBAColor& pixel)
{
    return pixel.r == 255 && pixel.g == 255 && pixel.b == 255;
}

bool IsDeepBlue(const RGBAColor& pixel)
{
    return pixel.b > 60 && pixel.r < 120 && pixel.g < 80;
}

class WindowedSimulator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display";
        LogCallback = &LogLine;
        LogMuted() = true;
        if (!startsAtOnce)
            return;
        simulator = std::make_unique<Simulator>(directory.Path(), directory.Executable(), directory.Path(),
                                                directory.Path(), Quorin::Audio::OutputMode::Manual);
        simulator->SetTimer([this] { return now; }, Nanoseconds);
        simulator->Init();
        ASSERT_NE(simulator->m_state, AppState::InitFailure) << simulator->m_archiveError;
        simulator->LoadGuiTextures();
    }

    void TearDown() override
    {
        simulator.reset();
        LogMuted() = false;
    }

    // One pass of the main loop after the timer moved on by the seconds.
    void PassAfter(double seconds)
    {
        now += static_cast<uint64_t>(seconds * static_cast<double>(Nanoseconds));
        simulator->RunPass();
    }

    // The window as shown after the last pass.
    Frame ReadWindow(const std::string& artefact)
    {
        return apptest::ReadWindow(simulator->m_renderWidth, simulator->m_renderHeight, artefact);
    }

    uint64_t now = 10 * Nanoseconds;
    apptest::ProgramDirectory directory;
    std::unique_ptr<Simulator> simulator;
    // Made and initialised by SetUp, its GUI's pictures loaded; else left
    // for the test to start.
    bool startsAtOnce = true;
};

// A profile file whose load fails after its seasons were read: a custom
// season and the five defaults, then the payload cut inside the monitor
// settings at its end and signed again.
class DamagedProfileSimulator : public WindowedSimulator
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display";
        const std::string path = directory.File("profile.dat");
        ProfileData profile;
        profile.CreateDefaultSeasons();
        auto ski = std::make_shared<Season>();
        CopyStringToBuffer("Ski", ski->m_name, sizeof ski->m_name);
        profile.m_seasons.push_back(ski);
        ASSERT_TRUE(WriteProfileFile(path, profile).success);
        std::vector<uint8_t> payload = apptest::ReadBytes(path);
        payload.erase(payload.begin(), payload.begin() + HMACDigestSize);
        payload.resize(payload.size() - 6);
        ASSERT_TRUE(WriteGuardedFile(path, payload, BuildSettings::SeedProfileFile, nullptr).success);
        ProfileData partial;
        ASSERT_FALSE(ReadProfileFile(path, partial).success);
        ASSERT_EQ(partial.m_seasons.size(), 6u);
        WindowedSimulator::SetUp();
    }
};

// The simulation started with the feeds pointed at a closed port on this
// machine: what the start asks for never leaves it.
class StartingSimulator : public WindowedSimulator
{
protected:
    void SetUp() override
    {
        const std::string nowhere = "http://127.0.0.1:9";
        SetEndpointsForTesting(Endpoints{nowhere, nowhere, nowhere, nowhere, nowhere});
        WindowedSimulator::SetUp();
    }

    // A segment told apart by its duration.
    static std::shared_ptr<Segment> Marked(double seconds)
    {
        auto segment = std::make_shared<PresentationTest::TestSegment>();
        segment->m_duration = seconds;
        return segment;
    }
};

} // namespace

TEST_F(WindowedSimulator, IntroThenConfiguration)
{
    simulator->RunPass();
    PassAfter(1.5);
    ASSERT_EQ(simulator->m_state, AppState::IntroLogo);
    // The logo animation's two sheets, the largest pictures of the program,
    // a texture for each of their four rows of frames: drawn only before the
    // credits.
    std::vector<std::weak_ptr<Quorin::GLTexture>> sheets(simulator->m_introSprite.m_sheets.begin(),
                                                         simulator->m_introSprite.m_sheets.end());
    ASSERT_EQ(sheets.size(), 8u);
    const Frame logo = ReadWindow("frame_intro_logo.png");
    // The globe on white.
    EXPECT_GT(logo.Count(IsDeepBlue), logo.width * logo.height / 20u);
    EXPECT_GT(logo.Count(IsWhite), logo.width * logo.height / 2u);

    PassAfter(1.75);
    const Frame covered = ReadWindow("frame_intro_covered.png");
    EXPECT_EQ(covered.Count(IsWhite), static_cast<size_t>(covered.width * covered.height));

    PassAfter(0.5);
    ASSERT_EQ(simulator->m_state, AppState::IntroCredits);
    for (const std::weak_ptr<Quorin::GLTexture>& sheet : sheets)
        EXPECT_TRUE(sheet.expired());
    PassAfter(1.5);
    const Frame credits = ReadWindow("frame_intro_credits.png");
    // The four logos at their corners (each with a dark bar at its left
    // edge), the white between them.
    EXPECT_TRUE(IsDeepBlue(credits.At(12, 60)));
    EXPECT_TRUE(IsDeepBlue(credits.At(402, 60)));
    EXPECT_TRUE(IsDeepBlue(credits.At(12, 350)));
    EXPECT_TRUE(IsDeepBlue(credits.At(342, 350)));
    EXPECT_TRUE(IsWhite(credits.At(320, 250)));

    PassAfter(2.0);
    ASSERT_EQ(simulator->m_state, AppState::Configuration);
    // The configuration window waits for the shape database, then shows.
    ASSERT_TRUE(apptest::WaitFor(
        [&] {
            PassAfter(0.02);
            return simulator->m_shapes.IsDone();
        },
        std::chrono::seconds(120)));
    PassAfter(0.02);
    const Frame configuration = ReadWindow("frame_configuration.png");
    // No locale was read (the profile names none): the window asks for one
    // over its dimmed grey background.
    EXPECT_TRUE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel));
    // Left of the About section's wordmarks, whose white cards reach the
    // bottom of a 640 x 480 window.
    const RGBAColor corner = configuration.At(10, 470);
    EXPECT_TRUE(corner.r == corner.g && corner.g == corner.b && corner.r > 20 && corner.r < 120);
}

// Each of the logo animation's 39 frames is drawn, where the intro shows it,
// as its cell of the two pictures has it: the cells run across each of a
// sheet's four rows of five, then down, then on to the second sheet.
TEST_F(WindowedSimulator, TheIntroShowsEveryFrameOfBothSheetsAsItsPictureHasIt)
{
    constexpr int Columns = 5;
    constexpr int Rows = 4;
    constexpr int Left = 145; // the animation's place in the window
    constexpr int Top = 30;
    std::vector<Quorin::DecodedPicture> pictures(2);
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        const SharedBytes png = DataManager::GetData("Logos/ulmaris" + std::to_string(i));
        ASSERT_TRUE(Quorin::DecodePNG(png->data(), png->size(), 0, 0, pictures[i]).success);
    }
    const int cellWidth = static_cast<int>(pictures[0].width) / Columns;
    const int cellHeight = static_cast<int>(pictures[0].height) / Rows;
    ASSERT_EQ(simulator->m_introSprite.m_frameCount, 39u);
    // The intro's own overlay is clear at its start; the last frame is drawn
    // like any other.
    ASSERT_EQ(simulator->m_intro.m_fade.a, 0.0f);
    simulator->m_introSprite.m_playOnce = false;

    for (int frame = 0; frame < 39; ++frame)
    {
        simulator->m_introSprite.m_anim.frame = static_cast<uint8_t>(frame);
        simulator->m_introSprite.m_anim.accumulator = 0.0f;
        simulator->m_introSprite.Step(simulator->m_introSprite.m_anim, 0.0);
        simulator->BeginGuiFrame();
        simulator->Render(0.0);
        const Frame shown = ReadWindow("frame_intro_animation.png");
        const Quorin::DecodedPicture& picture = pictures[static_cast<size_t>(frame / (Columns * Rows))];
        const int cellLeft = (frame % Columns) * cellWidth;
        const int cellTop = ((frame % (Columns * Rows)) / Columns) * cellHeight;
        size_t compared = 0;
        size_t differing = 0;
        for (int y = 0; y < cellHeight && Top + y < shown.height; y += 3)
        {
            for (int x = 0; x < cellWidth && Left + x < shown.width; x += 3)
            {
                const size_t at = (static_cast<size_t>(cellTop + y) * picture.width + static_cast<size_t>(cellLeft + x)) * 4;
                const uint8_t* texel = picture.pixels.data() + at;
                // Opaque texels show as they are, clear ones show the white
                // under them; the blend of the others is the renderer's.
                if (texel[3] != 255 && texel[3] != 0)
                    continue;
                const RGBAColor expected = texel[3] == 255 ? RGBAColor(texel[0], texel[1], texel[2], 255)
                                                           : RGBAColor(255, 255, 255, 255);
                const RGBAColor seen = shown.At(Left + x, Top + y);
                ++compared;
                if (seen.r != expected.r || seen.g != expected.g || seen.b != expected.b)
                    ++differing;
            }
        }
        EXPECT_GT(compared, 1000u) << "frame " << frame;
        EXPECT_EQ(differing, 0u) << "frame " << frame << " of " << compared;
    }
}

namespace
{

// A Simulator started up to its first intro frame: with
// restAfterFirstFrame exactly as Simulator::Run starts it (the archive, the
// GUI and the rest of the start-up after that frame); without, only the GUI
// and the shaders follow the first frame.
class StartingAsTheProgramDoes : public WindowedSimulator
{
protected:
    StartingAsTheProgramDoes() { startsAtOnce = false; }

    void StartToFirstFrame(Quorin::Audio::OutputMode output, bool restAfterFirstFrame)
    {
        simulator = std::make_unique<Simulator>(directory.Path(), directory.Executable(), directory.Path(),
                                                directory.Path(), output);
        simulator->SetTimer([this] { return now; }, Nanoseconds);
        if (restAfterFirstFrame)
        {
            ASSERT_TRUE(simulator->StartToFirstFrame());
            return;
        }
        simulator->BindGuiAfterFirstFrame();
        simulator->m_renderer.MakeShadersLater();
        simulator->Init();
        ASSERT_NE(simulator->m_state, AppState::InitFailure) << simulator->m_archiveError;
        simulator->LoadIntroSprite();
        ASSERT_TRUE(simulator->RunPass());
    }

    // The window after the last pass shows the logo well under way.
    void ExpectTheLogoShown(const std::string& artefact)
    {
        const Frame shown = ReadWindow(artefact);
        EXPECT_GT(shown.width * shown.height - shown.Count(IsWhite), 10000u);
    }
};

} // namespace

// As Simulator::Run starts: the first intro frame is drawn before the GUI is
// bound and its pictures are made; bound afterwards, the GUI and the
// program both get every key once (the program's key callback hands keys
// on to the binding's, which must not hand them back).
TEST_F(StartingAsTheProgramDoes, TheGuiIsBoundAfterTheFirstFrame)
{
    ASSERT_NO_FATAL_FAILURE(StartToFirstFrame(Quorin::Audio::OutputMode::Manual, false));
    {
        Simulator& simulator = *this->simulator;
        EXPECT_FALSE(simulator.m_guiBound);
        EXPECT_EQ(simulator.m_textures.logoFmod, nullptr);
        const Frame first = apptest::ReadWindow(simulator.m_renderWidth, simulator.m_renderHeight,
                                                "frame_first_intro_frame.png");
        EXPECT_GT(first.Count(IsWhite), first.width * first.height / 2u);

        simulator.BindGui();
        simulator.LoadGuiPictures();
        EXPECT_TRUE(simulator.m_guiBound);
        EXPECT_NE(simulator.m_textures.logoFmod, nullptr);
        now += Nanoseconds;
        simulator.RunPass();
        ASSERT_EQ(simulator.m_state, AppState::IntroLogo);

        // The key as the window library delivers it, through whatever
        // callback is installed.
        GLFWwindow* window = simulator.WindowHandle();
        const GLFWkeyfun installed = glfwSetKeyCallback(window, nullptr);
        glfwSetKeyCallback(window, installed);
        ASSERT_NE(installed, nullptr);
        installed(window, GLFW_KEY_A, 0, GLFW_PRESS, 0);
        EXPECT_TRUE(ImGui::GetIO().KeysDown[GLFW_KEY_A]);
        now += Nanoseconds / 16;
        simulator.RunPass();
        EXPECT_GE(simulator.m_intro.m_timer, 2.5);
    }
}

// With the intro sprite set up before the first frame: the logo animation's
// first frame is blank, so the frame is the window's white clear, presented
// before the renderer's shaders are compiled and before any band of the
// animation has storage, both of which cost a software renderer much of a
// frame. The next frame that draws makes the shaders and shows the logo.
TEST_F(StartingAsTheProgramDoes, TheFirstFrameIsTheClearWithoutShadersOrPictures)
{
    ASSERT_NO_FATAL_FAILURE(StartToFirstFrame(Quorin::Audio::OutputMode::Manual, false));
    Simulator& simulator = *this->simulator;
    ASSERT_TRUE(simulator.m_introSheetUpload.FrameIsBlank(0));
    EXPECT_FALSE(simulator.m_renderer.ShadersMade());
    EXPECT_EQ(simulator.m_introSheetUpload.UploadedBands(), 0u);
    const Frame first = apptest::ReadWindow(simulator.m_renderWidth, simulator.m_renderHeight,
                                            "frame_first_intro_frame_clear.png");
    EXPECT_EQ(first.Count(IsWhite), first.width * first.height);

    // One second on, the logo is well under way.
    now += Nanoseconds;
    ASSERT_TRUE(simulator.RunPass());
    ASSERT_EQ(simulator.m_state, AppState::IntroLogo);
    EXPECT_TRUE(simulator.m_renderer.ShadersMade());
    EXPECT_GE(simulator.m_introSheetUpload.UploadedBands(), 1u);
    ExpectTheLogoShown("frame_intro_after_the_first_frame.png");
}

// As Simulator::Run starts: the first intro frame, the intro's white, goes up
// as soon as the window shows, while the archive is still being checked and
// before the shaders, the GUI and the logo animation's pictures; the rest of
// the start-up follows it, and its time is not simulated: however long it
// took, the logo animation begins at its first frame.
TEST_F(StartingAsTheProgramDoes, TheFirstFrameGoesUpBeforeTheArchiveIsTaken)
{
    ASSERT_NO_FATAL_FAILURE(StartToFirstFrame(Quorin::Audio::OutputMode::Manual, true));
    Simulator& simulator = *this->simulator;
    EXPECT_EQ(simulator.m_state, AppState::IntroLogo);
    EXPECT_TRUE(simulator.m_archivePrefetch.valid());
    EXPECT_TRUE(simulator.m_introSprite.m_sheets.empty());
    EXPECT_FALSE(simulator.m_renderer.ShadersMade());
    EXPECT_FALSE(simulator.m_guiBound);
    EXPECT_EQ(glfwGetWindowAttrib(simulator.WindowHandle(), GLFW_VISIBLE), GLFW_TRUE);
    const Frame first = apptest::ReadWindow(simulator.m_renderWidth, simulator.m_renderHeight,
                                            "frame_first_intro_frame_before_the_archive.png");
    EXPECT_EQ(first.Count(IsWhite), first.width * first.height);

    // A slow rest of the start-up.
    now += 5 * Nanoseconds;
    simulator.StartAfterFirstFrame();
    EXPECT_FALSE(simulator.m_archivePrefetch.valid());
    EXPECT_TRUE(simulator.m_archiveError.empty());
    EXPECT_EQ(simulator.m_introSprite.m_sheets.size(), 8u);
    EXPECT_TRUE(simulator.m_renderer.ShadersMade());
    EXPECT_TRUE(simulator.m_guiBound);
    EXPECT_NE(simulator.m_textures.logoFmod, nullptr);
    EXPECT_FALSE(simulator.m_cities.empty());
    EXPECT_TRUE(simulator.m_downloadThread.joinable());

    PassAfter(FixedTickClock::TickSeconds);
    ASSERT_EQ(simulator.m_state, AppState::IntroLogo);
    EXPECT_DOUBLE_EQ(simulator.m_intro.m_timer, FixedTickClock::TickSeconds);
    EXPECT_LE(simulator.m_introSprite.m_anim.frame, 1u);

    // One second on, the logo is well under way.
    PassAfter(1.0);
    ASSERT_EQ(simulator.m_state, AppState::IntroLogo);
    ExpectTheLogoShown("frame_intro_a_second_after_the_start_up.png");
}

// As Simulator::Run starts: a key pressed as the window appears reaches the
// program in the first frame's pass, before the logo animation has its
// sheets. It skips the logo as a key does later in the intro: the animation
// shows its last frame, the finished logo, until the white covers it.
TEST_F(StartingAsTheProgramDoes, AKeyInTheFirstFrameSkipsTheLogoToItsLastFrame)
{
    ASSERT_NO_FATAL_FAILURE(StartToFirstFrame(Quorin::Audio::OutputMode::Manual, true));
    Simulator& simulator = *this->simulator;
    ASSERT_TRUE(simulator.m_introSprite.m_sheets.empty());
    // The key as the window library delivers it, through whatever callback
    // is installed.
    GLFWwindow* window = simulator.WindowHandle();
    const GLFWkeyfun installed = glfwSetKeyCallback(window, nullptr);
    glfwSetKeyCallback(window, installed);
    ASSERT_NE(installed, nullptr);
    installed(window, GLFW_KEY_SPACE, 0, GLFW_PRESS, 0);
    EXPECT_DOUBLE_EQ(simulator.m_intro.m_timer, IntroTimeline::SkipTo);

    simulator.StartAfterFirstFrame();
    PassAfter(FixedTickClock::TickSeconds);
    ASSERT_EQ(simulator.m_state, AppState::IntroLogo);
    EXPECT_EQ(simulator.m_introSprite.m_anim.frame, simulator.m_introSprite.m_frameCount - 1u);
    PassAfter(0.25);
    ASSERT_EQ(simulator.m_state, AppState::IntroLogo);
    EXPECT_EQ(simulator.m_introSprite.m_anim.frame, simulator.m_introSprite.m_frameCount - 1u);
    const Frame logo = ReadWindow("frame_intro_skipped_in_the_first_frame.png");
    EXPECT_GT(logo.Count(IsDeepBlue), logo.width * logo.height / 20u);
}

// As Simulator::Run starts without a usable archive: the first intro frame
// has gone up before the archive's check ends; then the start-up stops at
// the failure, whose dialog the GUI shows, and starts nothing more.
TEST_F(StartingAsTheProgramDoes, AnArchiveThatFailsAfterTheFirstFrameStopsTheStartUp)
{
    std::filesystem::remove(directory.File("Data.000"));
    {
        std::ofstream damaged(directory.File("Data.000"), std::ios::binary);
        damaged << std::string(1 << 20, 'x');
    }
    ASSERT_NO_FATAL_FAILURE(StartToFirstFrame(Quorin::Audio::OutputMode::Manual, true));
    Simulator& simulator = *this->simulator;
    EXPECT_EQ(simulator.m_state, AppState::IntroLogo);

    simulator.StartAfterFirstFrame();
    ASSERT_EQ(simulator.m_state, AppState::InitFailure);
    EXPECT_FALSE(simulator.m_archiveError.empty());
    EXPECT_TRUE(simulator.m_guiBound);
    EXPECT_TRUE(simulator.m_introSprite.m_sheets.empty());
    EXPECT_EQ(simulator.m_textures.logoFmod, nullptr);
    EXPECT_TRUE(simulator.m_cities.empty());
    EXPECT_FALSE(simulator.m_shapeLoader.joinable());
    EXPECT_FALSE(simulator.m_downloadThread.joinable());
    simulator.FinishStartUp(); // nothing follows a failed archive
    EXPECT_TRUE(simulator.m_cities.empty());

    PassAfter(0.1);
    PassAfter(0.1);
    EXPECT_EQ(simulator.m_state, AppState::InitFailure);
    const Frame dialog = ReadWindow("frame_archive_failure_after_the_first_frame.png");
    EXPECT_LT(dialog.Count(IsWhite), dialog.width * dialog.height);
}

// The window closed by the window system (its close button) as the first
// intro frame goes up: that pass reads the window's events only after its
// close check, so the close is met by a pass after the start-up, which has
// taken the archive and read the radar cache. The settings are saved and the
// radar cache saved by an earlier run keeps its pictures.
TEST_F(StartingAsTheProgramDoes, AWindowClosedAsTheFirstFrameGoesUpClosesAfterTheStartUp)
{
    apptest::X11Client x11;
    ASSERT_TRUE(x11.IsConnected());
    const std::string cachePath = directory.File("radar.cache");
    const auto frameTime = std::chrono::floor<std::chrono::minutes>(std::chrono::system_clock::now());
    RadarData::Cache.clear();
    RadarData::Cache[frameTime] = std::make_shared<std::vector<uint8_t>>(64, uint8_t{0x2A});
    ASSERT_TRUE(RadarData::SaveCache(cachePath).success);
    RadarData::Cache.clear();

    simulator = std::make_unique<Simulator>(directory.Path(), directory.Executable(), directory.Path(),
                                            directory.Path(), Quorin::Audio::OutputMode::Manual);
    simulator->SetTimer([this] { return now; }, Nanoseconds);
    // StartToFirstFrame's steps, the close request made before its pass.
    simulator->BindGuiAfterFirstFrame();
    simulator->FinishStartUpAfterFirstFrame();
    simulator->m_renderer.MakeShadersLater();
    simulator->Init();
    const unsigned long window = x11.FindWindow("Zephra Simulator", static_cast<long>(getpid()));
    ASSERT_NE(window, 0ul);
    x11.RequestClose(window);
    // Round trips: the server has passed the request on when it answers the
    // test's client, and the program's connection has it queued (unread by
    // the window library) when the server answers that one.
    x11.WindowTitle(window);
    XSync(glfwGetX11Display(), False);
    ASSERT_TRUE(simulator->RunPass());
    ASSERT_TRUE(glfwWindowShouldClose(simulator->WindowHandle()));
    EXPECT_EQ(simulator->m_state, AppState::IntroLogo);
    EXPECT_FALSE(std::filesystem::exists(directory.File("profile.dat")));

    simulator->StartAfterFirstFrame();
    PassAfter(0.1);
    EXPECT_EQ(simulator->m_state, AppState::Quit);
    EXPECT_TRUE(std::filesystem::exists(directory.File("profile.dat")));
    simulator.reset();
    RadarData::Cache.clear();
    ASSERT_TRUE(RadarData::LoadCache(cachePath).success);
    EXPECT_EQ(RadarData::Cache.size(), 1u);
    EXPECT_EQ(RadarData::Cache.count(frameTime), 1u);
    RadarData::Cache.clear();
}

// As Simulator::Run starts with a profile.dat that cannot be read: the
// settings are read before the archive's verdict, but the unreadable file is
// kept as profile.dat.bak only once the archive proves good; after a failed
// archive nothing is written, so a copy kept by an earlier run stays.
TEST_F(StartingAsTheProgramDoes, AnUnreadableProfileIsKeptOnlyOnceTheArchiveIsGood)
{
    const std::vector<uint8_t> unreadable(100, 0x5A);
    const std::vector<uint8_t> keptBefore(60, 0x33);
    for (const bool good : {true, false})
    {
        SCOPED_TRACE(good ? "a good archive" : "a damaged archive");
        apptest::ProgramDirectory place;
        if (!good)
        {
            std::filesystem::remove(place.File("Data.000"));
            apptest::WriteBytes(place.File("Data.000"), std::vector<uint8_t>(1 << 20, 'x'));
        }
        const std::string profilePath = place.File("profile.dat");
        apptest::WriteBytes(profilePath, unreadable);
        apptest::WriteBytes(profilePath + ".bak", keptBefore);
        simulator = std::make_unique<Simulator>(place.Path(), place.Executable(), place.Path(), place.Path(),
                                                Quorin::Audio::OutputMode::Manual);
        simulator->SetTimer([this] { return now; }, Nanoseconds);
        ASSERT_TRUE(simulator->StartToFirstFrame());
        simulator->StartAfterFirstFrame();
        ASSERT_EQ(simulator->m_state == AppState::InitFailure, !good);
        EXPECT_EQ(simulator->m_profileNoticePending, good);
        EXPECT_EQ(apptest::ReadBytes(profilePath + ".bak"), good ? unreadable : keptBefore);

        glfwSetWindowShouldClose(simulator->WindowHandle(), GLFW_TRUE);
        PassAfter(0.1);
        EXPECT_EQ(simulator->m_state, AppState::Quit);
        EXPECT_EQ(apptest::ReadBytes(profilePath + ".bak"), good ? unreadable : keptBefore);
        EXPECT_EQ(apptest::ReadBytes(profilePath) == unreadable, !good);
        simulator.reset();
    }
}

// As Simulator::Run starts: the audio device is opened only after the first
// intro frame, since nothing sounds before the configuration window and the
// opening would have slowed the window and that frame; the sound engine
// works meanwhile.
TEST_F(StartingAsTheProgramDoes, TheAudioDeviceOpensAfterTheFirstFrame)
{
    // SDL's own silent driver: a device that opens on any machine.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_NO_FATAL_FAILURE(StartToFirstFrame(Quorin::Audio::OutputMode::Auto, true));
    {
        Simulator& simulator = *this->simulator;
        // No opening was begun, so nothing is waited for here.
        EXPECT_EQ(simulator.m_sound.GetSystem()->GetOutputMode(), Quorin::Audio::OutputMode::Auto);

        simulator.FinishStartUp();
        EXPECT_EQ(simulator.m_sound.GetSystem()->GetOutputMode(), Quorin::Audio::OutputMode::Device);
        now += Nanoseconds;
        EXPECT_TRUE(simulator.RunPass());
    }
    this->simulator.reset();
    unsetenv("SDL_AUDIODRIVER");
}

// As Simulator::Run starts: the first intro frame is presented before the
// reference databases are taken and the shape loader and the download
// thread start, none of which the intro uses; FinishStartUp then does all of
// it, once.
TEST_F(StartingAsTheProgramDoes, WhatTheIntroDoesNotUseFollowsTheFirstFrame)
{
    ASSERT_NO_FATAL_FAILURE(StartToFirstFrame(Quorin::Audio::OutputMode::Manual, true));
    {
        Simulator& simulator = *this->simulator;
        const Frame first = apptest::ReadWindow(simulator.m_renderWidth, simulator.m_renderHeight,
                                                "frame_first_intro_frame_before_the_rest.png");
        EXPECT_GT(first.Count(IsWhite), first.width * first.height / 2u);
        EXPECT_TRUE(simulator.m_cities.empty());
        EXPECT_TRUE(simulator.m_stations.empty());
        EXPECT_FALSE(simulator.m_shapeLoader.joinable());
        EXPECT_FALSE(simulator.m_downloadThread.joinable());

        simulator.FinishStartUp();
        EXPECT_FALSE(simulator.m_cities.empty());
        EXPECT_FALSE(simulator.m_stations.empty());
        EXPECT_EQ(simulator.m_citiesByName.size(), simulator.m_cities.size());
        EXPECT_EQ(simulator.m_stationsById.size(), simulator.m_stations.size());
        EXPECT_TRUE(simulator.m_shapeLoader.joinable());
        EXPECT_TRUE(simulator.m_downloadThread.joinable());
        const CityDBInfo* const firstCity = simulator.m_cities.data();
        simulator.FinishStartUp(); // once only: nothing is read again
        EXPECT_EQ(simulator.m_cities.data(), firstCity);

        now += Nanoseconds;
        simulator.BindGui();
        simulator.LoadGuiPictures();
        ASSERT_TRUE(simulator.RunPass());
        EXPECT_EQ(simulator.m_state, AppState::IntroLogo);
    }
}

// As Simulator::Run starts: the workers that open the archive and decode the
// intro's sheets begin only once the window is made (busy threads beside
// its making slow it down), and so are the reference databases, which the
// intro does not use, read only after that.
TEST_F(StartingAsTheProgramDoes, TheWindowIsMadeBeforeTheWorkThatCanWait)
{
    const size_t before = startup_timeline::Steps().size();
    ASSERT_NO_FATAL_FAILURE(StartToFirstFrame(Quorin::Audio::OutputMode::Manual, true));
    simulator->FinishStartUp();
    const auto steps = startup_timeline::Steps();
    auto momentOf = [&](const std::string& step) {
        for (size_t i = before; i < steps.size(); ++i)
        {
            if (steps[i].first == step)
                return steps[i].second;
        }
        ADD_FAILURE() << "not marked in this start: " << step;
        return startup_timeline::Clock::time_point::max();
    };
    EXPECT_LE(momentOf("window_made"), momentOf("archive_check_begun"));
    EXPECT_LE(momentOf("window_made"), momentOf("databases_read"));
}

// A click reaches the GUI in the frame after it arrived, and at 60 frames a
// second that frame and the next may run no tick: the click still skips the
// intro at the next tick.
TEST_F(WindowedSimulator, AClickInTheIntroWaitsForTheNextTick)
{
    simulator->RunPass();
    PassAfter(1.0);
    ASSERT_EQ(simulator->m_state, AppState::IntroLogo);
    ASSERT_DOUBLE_EQ(simulator->m_intro.m_timer, 1.0);

    // Pressed and released among this pass's window events.
    ImGui_ImplGlfw_MouseButtonCallback(simulator->WindowHandle(), GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    ImGui_ImplGlfw_MouseButtonCallback(simulator->WindowHandle(), GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    PassAfter(FixedTickClock::TickSeconds / 4);
    PassAfter(FixedTickClock::TickSeconds / 4);
    EXPECT_DOUBLE_EQ(simulator->m_intro.m_timer, 1.0);
    PassAfter(FixedTickClock::TickSeconds / 2);
    EXPECT_DOUBLE_EQ(simulator->m_intro.m_timer, 2.5);

    // Taken once: the next click is too late to skip again.
    PassAfter(FixedTickClock::TickSeconds);
    EXPECT_DOUBLE_EQ(simulator->m_intro.m_timer, 2.5 + FixedTickClock::TickSeconds);
}

// A click on the last frame of the logo animation, under its white overlay,
// reaches the GUI only after the tick that began the credits: it is too late
// for the logo and was not made in the credits, which play whole.
TEST_F(WindowedSimulator, AClickAtTheEndOfTheLogoLeavesTheCreditsWhole)
{
    simulator->RunPass();
    PassAfter(3.5);
    ASSERT_EQ(simulator->m_state, AppState::IntroLogo);

    ImGui_ImplGlfw_MouseButtonCallback(simulator->WindowHandle(), GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    ImGui_ImplGlfw_MouseButtonCallback(simulator->WindowHandle(), GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    PassAfter(FixedTickClock::TickSeconds);
    ASSERT_EQ(simulator->m_state, AppState::IntroCredits);
    PassAfter(FixedTickClock::TickSeconds);
    EXPECT_DOUBLE_EQ(simulator->m_intro.m_timer, FixedTickClock::TickSeconds);

    // A click in the credits themselves still skips them.
    ImGui_ImplGlfw_MouseButtonCallback(simulator->WindowHandle(), GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    ImGui_ImplGlfw_MouseButtonCallback(simulator->WindowHandle(), GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    PassAfter(FixedTickClock::TickSeconds);
    PassAfter(FixedTickClock::TickSeconds);
    EXPECT_DOUBLE_EQ(simulator->m_intro.m_timer, 2.5);
}

// A locale that cannot be written keeps the window open with its dialog; a
// second close ends without writing anything.
TEST_F(WindowedSimulator, LocaleSaveFailureThenCloseAgain)
{
    std::filesystem::create_directory(directory.File("blocked"));
    simulator->m_profile.m_defaultLocalePath = directory.File("blocked");
    simulator->m_state = AppState::Configuration;
    glfwSetWindowShouldClose(simulator->WindowHandle(), GLFW_TRUE);
    PassAfter(0.02);
    EXPECT_EQ(simulator->m_state, AppState::LocaleSaveFailed);
    EXPECT_EQ(simulator->m_saveErrorText.rfind("A failure occurred when trying to save the locale file to disk:\n\n", 0),
              0u)
        << simulator->m_saveErrorText;
    EXPECT_FALSE(glfwWindowShouldClose(simulator->WindowHandle()));
    EXPECT_FALSE(simulator->m_downloadThread.joinable());
    PassAfter(0.02);
    ReadWindow("frame_locale_save_failed.png");

    glfwSetWindowShouldClose(simulator->WindowHandle(), GLFW_TRUE);
    PassAfter(0.02);
    EXPECT_EQ(simulator->m_state, AppState::Quit);
    EXPECT_FALSE(simulator->RunPass());
    EXPECT_FALSE(std::filesystem::exists(directory.File("profile.dat")));
}

// After a failed locale save a new path is chosen (state 11): the next pass
// saves there, then the profile that names it.
TEST_F(WindowedSimulator, RetryWithANewLocalePathSavesEverything)
{
    std::filesystem::create_directory(directory.File("blocked"));
    simulator->m_profile.m_defaultLocalePath = directory.File("blocked");
    simulator->m_state = AppState::Configuration;
    glfwSetWindowShouldClose(simulator->WindowHandle(), GLFW_TRUE);
    PassAfter(0.02);
    ASSERT_EQ(simulator->m_state, AppState::LocaleSaveFailed);

    simulator->m_profile.m_defaultLocalePath = directory.File("home.zqx");
    simulator->m_state = AppState::RetrySaving;
    glfwSetWindowShouldClose(simulator->WindowHandle(), GLFW_TRUE);
    PassAfter(0.02);
    EXPECT_EQ(simulator->m_state, AppState::Quit);
    EXPECT_TRUE(VerifyHMAC(directory.File("home.zqx"), BuildSettings::SeedLocaleFile));
    EXPECT_TRUE(VerifyHMAC(directory.File("profile.dat"), BuildSettings::SeedProfileFile));
    EXPECT_TRUE(std::filesystem::exists(directory.File("radar.cache")));
}

// The path dialog of a failed locale save stays within reach when Escape
// leaves full screen under it: placed in the middle of the full-screen
// window, it was left below and right of the 640 x 480 window, its path
// field and "OK" outside it, while it kept "Exit anyway" from the user too.
TEST_F(WindowedSimulator, TheLocaleSavePathDialogStaysInReachWhenFullScreenIsLeft)
{
    std::filesystem::create_directory(directory.File("blocked"));
    simulator->m_profile.m_defaultLocalePath = directory.File("blocked");
    simulator->m_state = AppState::Configuration;
    simulator->m_profile.m_fullScreen = 1;
    simulator->EnterFullScreen(simulator->m_profile.m_monitor);
    const auto passesUntilWidth = [&](int width) {
        return apptest::WaitFor(
            [&] {
                PassAfter(0.02);
                return simulator->m_renderWidth == width;
            },
            std::chrono::seconds(10));
    };
    ASSERT_TRUE(passesUntilWidth(1280));
    glfwSetWindowShouldClose(simulator->WindowHandle(), GLFW_TRUE);
    PassAfter(0.02);
    ASSERT_EQ(simulator->m_state, AppState::LocaleSaveFailed);
    PassAfter(0.02);

    const ImGuiWindow* failure = ImGui::FindWindowByName("Failed to save locale file!");
    ASSERT_NE(failure, nullptr);
    ImGui::ActivateItem(ImHashStr("Attempt to save again...", 0, failure->ID));
    for (int pass = 0; pass < 3; ++pass)
        PassAfter(0.02);
    const ImGuiWindow* dialog = ImGui::FindWindowByName("Choose new save path for locale");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->Active);

    simulator->OnKey(GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
    simulator->OnKey(GLFW_KEY_ESCAPE, 0, GLFW_RELEASE, 0);
    ASSERT_TRUE(passesUntilWidth(640));
    PassAfter(0.02);
    ASSERT_EQ(simulator->m_state, AppState::LocaleSaveFailed);
    EXPECT_TRUE(dialog->Active);
    EXPECT_GE(dialog->Pos.x, 0.0f);
    EXPECT_GE(dialog->Pos.y, 0.0f);
    EXPECT_LE(dialog->Pos.x + dialog->Size.x, 640.0f);
    EXPECT_LE(dialog->Pos.y + dialog->Size.y, 480.0f);
    ReadWindow("frame_locale_save_path_after_full_screen.png");
}

// A profile that cannot be written: its dialog; closing again ends without
// writing the radar cache either.
TEST_F(WindowedSimulator, ProfileSaveFailureThenCloseAgain)
{
    std::filesystem::create_directory(directory.File("profile.dat"));
    simulator->m_state = AppState::Configuration;
    glfwSetWindowShouldClose(simulator->WindowHandle(), GLFW_TRUE);
    PassAfter(0.02);
    EXPECT_EQ(simulator->m_state, AppState::ProfileSaveFailed);
    EXPECT_FALSE(simulator->m_saveErrorText.empty());
    PassAfter(0.02);
    ReadWindow("frame_profile_save_failed.png");

    glfwSetWindowShouldClose(simulator->WindowHandle(), GLFW_TRUE);
    PassAfter(0.02);
    EXPECT_EQ(simulator->m_state, AppState::Quit);
    EXPECT_FALSE(std::filesystem::exists(directory.File("radar.cache")));
}

// Closing the window while a simulation runs ends the simulation before
// anything is saved: nothing plays on under the save-failure dialog.
TEST_F(WindowedSimulator, ClosingDuringASimulationEndsItBeforeTheSaveDialogs)
{
    const std::string songPath = directory.File("song.wav");
    const AudioAsset wav = PresentationTest::SilentWav(600000);
    apptest::WriteBytes(songPath, std::vector<uint8_t>(wav.bytes->begin(), wav.bytes->begin() + wav.size));
    auto song = std::make_shared<Song>(songPath);
    auto segment = std::make_shared<PresentationTest::TestSegment>();
    segment->m_duration = 60.0;
    simulator->m_activeSegments.push_back(segment);
    simulator->m_currentPosition = simulator->m_activeSegments.begin();
    simulator->m_currentSegment = segment;
    simulator->m_currentSong = song;
    song->Play();
    simulator->m_running = true;
    simulator->m_state = AppState::SimulationRunning;
    ASSERT_TRUE(song->IsPlaying());

    std::filesystem::create_directory(directory.File("blocked"));
    simulator->m_profile.m_defaultLocalePath = directory.File("blocked");
    glfwSetWindowShouldClose(simulator->WindowHandle(), GLFW_TRUE);
    PassAfter(0.02);
    EXPECT_EQ(simulator->m_state, AppState::LocaleSaveFailed);
    EXPECT_FALSE(simulator->m_running.load());
    EXPECT_FALSE(song->IsPlaying());
    PassAfter(0.5);
    EXPECT_FALSE(song->IsPlaying());
}

// Nor does what the configuration window was playing: a playlist entry's
// song and a screen's narration, each started by its play button, stop as
// the window closes. The song played on under the save-failure dialog, which
// keeps the window from the configuration window and its stop button.
TEST_F(WindowedSimulator, ClosingEndsTheConfigurationWindowsPreviewsBeforeTheSaveDialogs)
{
    const std::string songPath = directory.File("song.wav");
    const AudioAsset wav = PresentationTest::SilentWav(600000);
    apptest::WriteBytes(songPath, std::vector<uint8_t>(wav.bytes->begin(), wav.bytes->begin() + wav.size));
    auto song = std::make_shared<Song>(songPath);
    song->Play();
    simulator->m_previewSong = song;
    simulator->m_narrationPreview = simulator->m_sound.CreateSoundFromMemory(wav);
    simulator->m_narrationPreview->Play();
    simulator->m_state = AppState::Configuration;
    ASSERT_TRUE(song->IsPlaying());
    ASSERT_TRUE(simulator->m_narrationPreview->IsPlaying());

    std::filesystem::create_directory(directory.File("blocked"));
    simulator->m_profile.m_defaultLocalePath = directory.File("blocked");
    glfwSetWindowShouldClose(simulator->WindowHandle(), GLFW_TRUE);
    PassAfter(0.02);
    EXPECT_EQ(simulator->m_state, AppState::LocaleSaveFailed);
    PassAfter(0.5);
    EXPECT_FALSE(song->IsPlaying());
    EXPECT_TRUE(simulator->m_narrationPreview == nullptr || !simulator->m_narrationPreview->IsPlaying());
}

// A window position saved on a monitor that is gone (here right of the
// 1280 x 1024 screen) starts the window on the screen, where the user sees
// it; a position on the screen is kept.
TEST_F(StartingAsTheProgramDoes, AWindowSavedWhereNoMonitorShowsItStartsOnTheScreen)
{
    struct Case
    {
        glm::ivec2 saved;
        glm::ivec2 placed;
    };
    for (const Case& c : {Case{{3000, 200}, {30, 30}}, Case{{400, 1500}, {30, 30}}, Case{{400, 300}, {400, 300}}})
    {
        ProfileData profile;
        profile.CreateDefaultSeasons();
        profile.m_windowPosition = c.saved;
        ASSERT_TRUE(WriteProfileFile(directory.File("profile.dat"), profile).success);
        ASSERT_NO_FATAL_FAILURE(StartToFirstFrame(Quorin::Audio::OutputMode::Manual, false));
        glfwPollEvents();
        int x = 0;
        int y = 0;
        glfwGetWindowPos(simulator->WindowHandle(), &x, &y);
        EXPECT_EQ(glm::ivec2(x, y), c.placed) << c.saved.x << ", " << c.saved.y;
        EXPECT_EQ(simulator->m_profile.m_windowPosition, c.placed);
        simulator.reset();
    }
}

TEST_F(WindowedSimulator, WindowKeysSizesAndFullScreen)
{
    GLFWwindow* window = simulator->WindowHandle();
    simulator->m_state = AppState::Configuration;

    glfwSetWindowPos(window, 400, 300);
    simulator->OnKey(GLFW_KEY_F9, 0, GLFW_PRESS, 0);
    glfwPollEvents();
    int x = 0;
    int y = 0;
    glfwGetWindowPos(window, &x, &y);
    EXPECT_EQ(glm::ivec2(x, y), glm::ivec2(30, 30));
    EXPECT_EQ(simulator->m_profile.m_windowPosition, glm::ivec2(30, 30));

    // The framebuffer's size is taken as reported, even below 640 x 480.
    glfwSetWindowSize(window, 600, 400);
    EXPECT_TRUE(apptest::WaitFor(
        [&] {
            glfwPollEvents();
            return simulator->m_renderWidth == 600 && simulator->m_renderHeight == 400;
        },
        std::chrono::seconds(10)));
    EXPECT_EQ(simulator->m_renderer.m_width, 600);

    // Full screen on the only monitor in its first mode (no 640 x 480 mode is
    // offered); Escape outside a simulation leaves it for the saved window.
    ASSERT_GE(Monitors().count, 1);
    int32_t modeIndex = -1;
    ProfileData::MonitorConfig config = simulator->m_profile.m_monitor;
    const GLFWvidmode* mode = FindVideoMode(config, modeIndex);
    ASSERT_NE(mode, nullptr);
    EXPECT_GE(modeIndex, 0);
    EXPECT_EQ(FindMonitor(config), glfwGetPrimaryMonitor());
    EXPECT_EQ(GetMonitorIndex(glfwGetPrimaryMonitor()), 0);
    config.name = "not a monitor";
    EXPECT_EQ(FindMonitor(config), glfwGetPrimaryMonitor());

    simulator->m_profile.m_fullScreen = 1;
    simulator->m_profile.m_windowSize = glm::ivec2(800, 600);
    simulator->EnterFullScreen(simulator->m_profile.m_monitor);
    EXPECT_NE(glfwGetWindowMonitor(window), nullptr);
    simulator->OnKey(GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
    EXPECT_EQ(glfwGetWindowMonitor(window), nullptr);
    EXPECT_EQ(simulator->m_profile.m_fullScreen, 0);
    int width = 0;
    int height = 0;
    glfwGetWindowSize(window, &width, &height);
    EXPECT_EQ(glm::ivec2(width, height), glm::ivec2(800, 600));
}

// A saved full-screen mode that the monitor does not offer (the virtual
// screen has one mode, 1280 x 1024): the intro goes full screen in the
// monitor's first mode, and the end of the intro asks for that same mode
// again. The window keeps its size and reports none; the picture and the
// GUI are drawn at the window's size all the same.
TEST_F(WindowedSimulator, TheEndOfTheIntroInFullScreenDrawsAtTheWindowsSize)
{
    GLFWwindow* window = simulator->WindowHandle();
    for (const glm::ivec2 saved : {glm::ivec2(640, 480), glm::ivec2(1920, 1080)})
    {
        SCOPED_TRACE(std::to_string(saved.x) + " x " + std::to_string(saved.y));
        simulator->m_state = AppState::IntroCredits;
        simulator->m_profile.m_fullScreen = 1;
        simulator->m_profile.m_monitor.width = saved.x;
        simulator->m_profile.m_monitor.height = saved.y;
        ProfileData::MonitorConfig intro = simulator->m_profile.m_monitor;
        intro.width = Simulator::MinRenderWidth;
        intro.height = Simulator::MinRenderHeight;
        simulator->EnterFullScreen(intro);
        int width = 0;
        int height = 0;
        ASSERT_TRUE(apptest::WaitFor(
            [&] {
                glfwPollEvents();
                glfwGetFramebufferSize(window, &width, &height);
                return simulator->m_renderWidth == width && width != Simulator::MinRenderWidth;
            },
            std::chrono::seconds(10)));

        simulator->FinishIntro();
        for (int pass = 0; pass < 3; ++pass)
            PassAfter(0.02);
        glfwGetFramebufferSize(window, &width, &height);
        EXPECT_EQ(glm::ivec2(simulator->m_renderWidth, simulator->m_renderHeight), glm::ivec2(width, height));
        EXPECT_EQ(glm::ivec2(simulator->m_renderer.m_width, simulator->m_renderer.m_height), glm::ivec2(width, height));

        simulator->OnKey(GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
        ASSERT_EQ(glfwGetWindowMonitor(window), nullptr);
    }
}

// The seasons read before the failure are not kept beside the defaults.
TEST_F(DamagedProfileSimulator, StartsFromTheBuiltInFlavorsAndTheDefaultSeasonsOnce)
{
    EXPECT_EQ(simulator->m_profile.m_flavors.size(), 24u);
    std::vector<std::string> names;
    for (const auto& season : simulator->m_profile.m_seasons)
        names.emplace_back(season->m_name);
    EXPECT_EQ(names, (std::vector<std::string>{"Winter", "Spring", "Summer", "Fall", "Christmas"}));
    EXPECT_FALSE(simulator->m_profile.m_loadError.empty());
}

// Layout 0's Local Update measures the nowcast: two pages of text play the
// flavor's second layout, with its radar timings.
TEST_F(StartingSimulator, ATwoPageNowcastPlaysTheSecondLayout)
{
    auto flavor = std::make_shared<Flavor>("Paged");
    flavor->m_layouts[0] = {std::make_shared<LocalUpdate>(), Marked(10)};
    flavor->m_layouts[1] = {Marked(11)};
    flavor->m_layouts[2] = {Marked(12), Marked(22)};
    flavor->m_layouts[3] = {Marked(13)};
    auto season = std::make_shared<Season>();
    season->m_dates.insert(Season::SeasonDate{1, 1});
    season->m_playlist.resize(1);
    season->m_playlist[0].flavor = flavor;
    simulator->m_profile.m_seasons = {season};

    // The Local Update's data sets are due: the measure waits for the
    // download thread, which finds nothing at the closed port.
    simulator->StartSimulation();
    ASSERT_EQ(simulator->m_loadPhase, Simulator::LoadPhase::WaitLocalUpdate);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!simulator->m_localUpdateLoaded.load() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(simulator->m_localUpdateLoaded.load());

    // The nowcast as a download would have left it: nine lines, two pages.
    NowcastData& nowcast = simulator->m_config.m_home.m_nowcast;
    TextScreenTest::ReadNowcast(nowcast, {}, TextScreenTest::Lines(9));
    simulator->LoadSimulationStep();
    EXPECT_EQ(simulator->m_loadPhase, Simulator::LoadPhase::BuildAndRequest);
    EXPECT_EQ(dynamic_cast<LocalUpdate*>(flavor->m_layouts[0][0].get())->m_pageCount, 2u);
    EXPECT_EQ(simulator->m_layoutIndex, 2u);

    simulator->LoadSimulationStep();
    std::vector<double> durations;
    for (const std::shared_ptr<Segment>& segment : simulator->m_activeSegments)
        durations.push_back(segment->m_duration);
    EXPECT_EQ(durations, (std::vector<double>{12, 22}));
    EXPECT_EQ(FrameTimings, &flavor->m_radarTimes[2]);
}

namespace
{

using ScreenMaker = std::pair<std::string, std::function<std::shared_ptr<Segment>()>>;

// Six screens of the broadcast, with the home at Des Moines and a zone
// forecast for the local forecast's lines.
std::vector<ScreenMaker> SixScreensAtDesMoines(Simulator& simulator)
{
    simulator.m_config.m_home.m_longLat = glm::vec2(-93.61f, 41.60f);
    TextScreenTest::ReadZoneForecast(
        simulator.m_config.m_home.m_zoneForecast, {"WINTER STORM WATCH"},
        {{"TONIGHT", "Mostly clear. Lows around 20. Northwest winds 5 to 10 mph."},
         {"TUESDAY", "Increasing clouds. Snow likely in the afternoon. Highs in the lower 30s."}});
    return {
        {"almanac", [] { return std::make_shared<Almanac>(); }},
        {"local_forecast", [] { return std::make_shared<LocalForecast>(); }},
        {"current_conditions", [] { return std::make_shared<CurrentConditions92>(); }},
        {"latest_observations", [] { return std::make_shared<LatestObs92>(); }},
        {"extended_forecast", [] { return std::make_shared<ExtendedForecast9209>(); }},
        {"outlook", [] { return std::make_shared<Outlook9209>(); }},
    };
}

} // namespace

// A 640 x 480 window takes the picture straight, without the frame target
// and its copy; it must show what the copy shows, pixel for pixel, also where
// translucent texels (the screens' gradients, shadows and pictures) lie over
// the opaque background. Both frames of each screen are written as
// frame_straight_<name>.png and frame_through_target_<name>.png.
TEST_F(WindowedSimulator, AWindowOfThePicturesSizeShowsWhatTheFrameTargetShows)
{
    simulator->FinishIntro();
    ASSERT_EQ(simulator->m_renderWidth, 640);
    ASSERT_EQ(simulator->m_renderHeight, 480);
    const std::vector<ScreenMaker> screens = SixScreensAtDesMoines(*simulator);
    for (const auto& [name, make] : screens)
    {
        SCOPED_TRACE(name);
        std::shared_ptr<Segment> screen = make();
        screen->Init(simulator->m_renderer, true);
        simulator->m_currentSegment = screen;
        simulator->m_state = AppState::SimulationRunning;

        simulator->m_throughFrameTarget = false;
        ASSERT_TRUE(simulator->DrawsStraightToWindow());
        simulator->RunPass();
        const Frame straight = ReadWindow("frame_straight_" + name + ".png");
        simulator->m_throughFrameTarget = true;
        ASSERT_FALSE(simulator->DrawsStraightToWindow());
        simulator->RunPass();
        const Frame copied = ReadWindow("frame_through_target_" + name + ".png");

        ASSERT_EQ(straight.rgba.size(), copied.rgba.size());
        size_t differing = 0;
        for (size_t i = 0; i + 3 < straight.rgba.size(); i += 4)
            differing += straight.rgba[i] != copied.rgba[i] || straight.rgba[i + 1] != copied.rgba[i + 1] ||
                         straight.rgba[i + 2] != copied.rgba[i + 2];
        EXPECT_EQ(differing, 0u);
        // A drawn screen, not the clear colour.
        EXPECT_LT(straight.CountColor(RGBAColor(14, 14, 14, 255)), straight.rgba.size() / 8);
        simulator->m_currentSegment.reset();
        simulator->m_state = AppState::Configuration;
    }
    simulator->m_throughFrameTarget = false;
}

namespace
{

bool SamePixels(const Frame& a, const Frame& b)
{
    return a.width == b.width && a.height == b.height && a.rgba == b.rgba;
}

// Whether the last pass into the window painted the still layers' texture.
bool DrewStillLayers(const Simulator& simulator)
{
    const Quorin::SpriteBatch& batch = simulator.m_renderer.m_spriteBatch;
    for (size_t i = 0; i < batch.GetGlyphCount(); ++i)
    {
        if (Segment::StillLayers.m_id != 0 && batch.GetGlyph(i).texture == Segment::StillLayers.m_id)
            return true;
    }
    return false;
}

} // namespace

// From its second frame a screen paints its front still layers (the title
// area, the strip, the blue box, ...) from one texture; those frames must
// show what drawing the layers one by one shows, pixel for pixel, also
// through the frame target. The frames are written as
// frame_layers_<name>.png and frame_still_<name>.png.
TEST_F(WindowedSimulator, AScreenDrawnFromItsStillLayersTextureShowsWhatItsLayersShow)
{
    simulator->FinishIntro();
    const std::vector<ScreenMaker> screens = SixScreensAtDesMoines(*simulator);
    for (const bool throughTarget : {false, true})
    {
        for (const auto& [name, make] : screens)
        {
            const std::string shown = name + (throughTarget ? "_through_target" : "");
            SCOPED_TRACE(shown);
            std::shared_ptr<Segment> screen = make();
            screen->Init(simulator->m_renderer, true);
            simulator->m_currentSegment = screen;
            simulator->m_state = AppState::SimulationRunning;
            simulator->m_throughFrameTarget = throughTarget;

            // The first frame of a showing draws every layer.
            simulator->RequestRedraw();
            simulator->RunPass();
            ASSERT_FALSE(DrewStillLayers(*simulator));
            const Frame layers = ReadWindow("frame_layers_" + shown + ".png");
            // The second draws them into the texture and paints it, and the
            // third paints the texture kept.
            for (int pass = 0; pass < 2; ++pass)
            {
                simulator->RequestRedraw();
                simulator->RunPass();
                // The window's pass only copies the frame target.
                if (!throughTarget)
                {
                    ASSERT_TRUE(DrewStillLayers(*simulator)) << "pass " << pass;
                }
                const Frame still = ReadWindow("frame_still_" + shown + ".png");
                EXPECT_TRUE(SamePixels(layers, still)) << "pass " << pass;
            }
            simulator->m_currentSegment.reset();
            simulator->m_state = AppState::Configuration;
        }
    }
    simulator->m_throughFrameTarget = false;
}

// A still layer whose texels are partly clear: drawn into the texture it has
// blended once already, and the texture over the window would blend it again.
// Such layers are drawn one by one, so every frame shows what the first
// shows; a layer of opaque and clear texels only still uses the texture
// (frame_still_partly_clear_<alpha>_<pass>.png).
TEST_F(WindowedSimulator, StillLayersPartlyClearShowWhatTheLayersShow)
{
    simulator->FinishIntro();
    struct Case
    {
        uint8_t alpha;
        bool drawsTexture;
    };
    for (const Case& c : {Case{128, false}, Case{255, true}})
    {
        SCOPED_TRACE("alpha " + std::to_string(c.alpha));
        const std::string name = "frame_still_partly_clear_" + std::to_string(c.alpha) + "_";
        auto picture = std::make_shared<Quorin::GLTexture>();
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 16 * 16; ++i)
            pixels.insert(pixels.end(), {200, 40, 40, c.alpha});
        picture->Init(16, 16, false, pixels.data());
        Quorin::Background corner;
        corner.Init(picture, glm::vec2(300.0f, 300.0f), glm::ivec2(1, 1));

        auto screen = std::make_shared<PresentationTest::TestSegment>();
        screen->m_duration = 1000.0;
        screen->Init(simulator->m_renderer, true);
        // The gradient moved away: under the corner lies nothing but the
        // clear colour.
        screen->m_gradient.m_position = glm::vec2(0.0f, 2000.0f);
        screen->AddLayerAfter(&screen->m_banner, &corner, "corner");
        simulator->m_currentSegment = screen;
        simulator->m_state = AppState::SimulationRunning;
        simulator->RequestRedraw();
        simulator->RunPass();
        const Frame first = ReadWindow(name + "0.png");
        for (int pass = 1; pass < 3; ++pass)
        {
            simulator->RequestRedraw();
            simulator->RunPass();
            const Frame frame = ReadWindow(name + std::to_string(pass) + ".png");
            EXPECT_EQ(frame.At(305, 305), first.At(305, 305)) << "pass " << pass;
            EXPECT_TRUE(SamePixels(first, frame)) << "pass " << pass;
        }
        EXPECT_EQ(DrewStillLayers(*simulator), c.drawsTexture);
        simulator->m_currentSegment.reset();
        simulator->m_state = AppState::Configuration;
    }
}

// The texture follows what the still layers show: a layer that changes is
// drawn as it is from that frame on, also once the texture is drawn again;
// a screen initialised again draws its texture again, as its pictures may
// have changed under the same names (frame_still_changed_<case>.png).
TEST_F(WindowedSimulator, TheStillLayersTextureFollowsTheLayers)
{
    simulator->FinishIntro();
    const RGBAColor picked{200, 40, 40, 255};
    const RGBAColor repainted{30, 160, 60, 255};
    auto picture = std::make_shared<Quorin::GLTexture>();
    const std::vector<uint8_t> pickedPixels(16 * 16 * 4, 0);
    picture->Init(16, 16, false, pickedPixels.data());
    const auto Fill = [&picture](const RGBAColor& colour) {
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 16 * 16; ++i)
            pixels.insert(pixels.end(), {colour.r, colour.g, colour.b, colour.a});
        picture->UploadRows(0, 16, pixels.data());
    };
    Fill(picked);
    Quorin::Background corner;
    corner.Init(picture, glm::vec2(600.0f, 4.0f), glm::ivec2(1, 1));

    auto screen = std::make_shared<PresentationTest::TestSegment>();
    screen->m_duration = 1000.0;
    screen->Init(simulator->m_renderer, true);
    // Drawn last of the still layers, over the title box.
    screen->AddLayerAfter(&screen->m_banner, &corner, "corner");
    simulator->m_currentSegment = screen;
    simulator->m_state = AppState::SimulationRunning;
    const auto Shown = [&](const std::string& name) {
        simulator->RequestRedraw();
        simulator->RunPass();
        return ReadWindow("frame_still_changed_" + name + ".png");
    };
    const RGBAColor box = Segment::TitleBoxColor;
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_EQ(Shown("before").At(5, 5), box) << "pass " << pass;
    ASSERT_TRUE(DrewStillLayers(*simulator));
    EXPECT_EQ(Shown("before").At(605, 10), picked);

    const RGBAColor recoloured{90, 90, 10, 255};
    screen->m_titleBox.m_color = recoloured;
    corner.m_position = glm::vec2(560.0f, 4.0f);
    for (int pass = 0; pass < 3; ++pass)
    {
        const Frame frame = Shown("moved_" + std::to_string(pass));
        EXPECT_EQ(frame.At(5, 5), recoloured) << "pass " << pass;
        EXPECT_EQ(frame.At(565, 10), picked) << "pass " << pass;
        EXPECT_EQ(frame.At(605, 10), recoloured) << "pass " << pass;
    }
    EXPECT_TRUE(DrewStillLayers(*simulator));

    // The same quads, other pixels: the next showing must not keep them.
    screen->m_titleBox.m_color = box;
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_EQ(Shown("kept_" + std::to_string(pass)).At(565, 10), picked) << "pass " << pass;
    ASSERT_TRUE(DrewStillLayers(*simulator));
    Fill(repainted);
    screen->Init(simulator->m_renderer, true);
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_EQ(Shown("repainted_" + std::to_string(pass)).At(565, 10), repainted) << "pass " << pass;
    EXPECT_TRUE(DrewStillLayers(*simulator));

    simulator->m_currentSegment.reset();
    simulator->m_state = AppState::Configuration;
}

namespace
{

constexpr uint64_t TickUnits = Nanoseconds / 32;

// A still screen (the test segment's title area) with a strip of four
// coloured frames, animated or not, over its middle.
//
// Tests side by side on one display open their windows at the same place:
// another test's window closed over this one uncovers it, and the window
// system asks for the picture again, which the next pass draws and presents
// among the passes a test counts. Those requests are kept from the program
// here; a test calls the program's own answer to one where it means it.
class KeptFrameSimulator : public WindowedSimulator
{
protected:
    void SetUp() override
    {
        WindowedSimulator::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        programRefresh = glfwSetWindowRefreshCallback(simulator->WindowHandle(), nullptr);
        ASSERT_NE(programRefresh, nullptr);
        simulator->FinishIntro();
        std::vector<uint8_t> strip;
        const RGBAColor colours[] = {{200, 30, 30, 255}, {30, 200, 30, 255}, {30, 30, 200, 255}, {200, 200, 30, 255}};
        for (int y = 0; y < 16; ++y)
            for (const RGBAColor& colour : colours)
                for (int x = 0; x < 16; ++x)
                    strip.insert(strip.end(), {colour.r, colour.g, colour.b, colour.a});
        stripTexture = std::make_shared<Quorin::GLTexture>();
        stripTexture->Init(64, 16, false, strip.data());
        stripPixels = strip;
        still = MakeScreen(false);
        simulator->m_currentSegment = still;
        simulator->m_state = AppState::SimulationRunning;
        // The first frame of the running broadcast, then one at a tick.
        simulator->RunPass();
        PassAtTick();
    }

    void TearDown() override
    {
        if (simulator)
        {
            simulator->m_currentSegment.reset();
            simulator->m_state = AppState::Configuration;
        }
        WindowedSimulator::TearDown();
    }

    std::shared_ptr<PresentationTest::TestSegment> MakeScreen(bool animated, float framesPerSecond = 64.0f)
    {
        auto screen = std::make_shared<PresentationTest::TestSegment>();
        screen->m_duration = 1000.0;
        screen->Init(simulator->m_renderer, true);
        auto sprite = std::make_unique<Quorin::Sprite>();
        // 64 frames a second: two frames a tick, the second half way.
        sprite->InitStrip(animated, stripTexture, 4, RGBAColor(255, 255, 255, 255), framesPerSecond, glm::vec2(0.0f),
                          glm::vec2(300.0f, 230.0f));
        sprite->m_drawScale = 4.0f;
        screen->AddLayerLast(sprite.get(), "strip");
        sprites.push_back(std::move(sprite));
        return screen;
    }

    // The pass at which the next tick falls exactly: t is 0.
    void PassAtTick()
    {
        const auto remainder = static_cast<uint64_t>(std::llround(simulator->m_clock.RemainderSeconds() * 1e9));
        now += TickUnits - remainder;
        simulator->RunPass();
        ASSERT_EQ(simulator->m_clock.RemainderSeconds(), 0.0);
    }

    int Presented() const { return simulator->m_renderer.m_window.m_frameCount; }

    // The passes (seconds after the tick) that presented a frame. A wall
    // clock second may begin among them and draw once more: that run is
    // tried again, up to three times.
    std::vector<double> PresentingPasses(const std::vector<double>& moments)
    {
        std::vector<double> presenting;
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            PassAtTick();
            const int64_t second = simulator->m_shown.second;
            presenting.clear();
            double at = 0.0;
            for (double moment : moments)
            {
                const int before = Presented();
                PassAfter(moment - at);
                at = moment;
                if (Presented() != before)
                    presenting.push_back(moment);
            }
            if (simulator->m_shown.second == second)
                break;
        }
        return presenting;
    }

    GLFWwindowrefreshfun programRefresh = nullptr;
    std::shared_ptr<Quorin::GLTexture> stripTexture;
    std::vector<uint8_t> stripPixels;
    std::vector<std::unique_ptr<Quorin::Sprite>> sprites;
    std::shared_ptr<PresentationTest::TestSegment> still;
};

bool SamePicture(const Frame& a, const Frame& b)
{
    return a.width == b.width && a.height == b.height && a.rgba == b.rgba;
}

} // namespace

// Between two ticks a still screen is not drawn again: the passes draw and
// present nothing, and the window keeps the picture, which is what drawing
// it again shows (frame_kept_drawn.png, frame_kept_after_passes.png,
// frame_kept_redrawn.png).
TEST_F(KeptFrameSimulator, PassesWithoutATickKeepTheStillScreenShown)
{
    const Frame drawn = ReadWindow("frame_kept_drawn.png");
    EXPECT_TRUE(PresentingPasses({0.004, 0.008, 0.012, 0.016, 0.020, 0.024, 0.028}).empty());
    const Frame kept = ReadWindow("frame_kept_after_passes.png");
    EXPECT_TRUE(SamePicture(drawn, kept));

    simulator->RequestRedraw();
    const int before = Presented();
    PassAfter(0.001);
    EXPECT_EQ(Presented(), before + 1);
    const Frame redrawn = ReadWindow("frame_kept_redrawn.png");
    EXPECT_TRUE(SamePicture(drawn, redrawn));
    // The strip's first frame is on screen (red).
    EXPECT_EQ(redrawn.At(310, 240), RGBAColor(200, 30, 30, 255));
}

// What makes the next pass draw although no tick ran.
TEST_F(KeptFrameSimulator, WhatMakesAPassWithoutATickDraw)
{
    GLFWwindow* window = simulator->WindowHandle();
    const GLFWframebuffersizefun resize = glfwSetFramebufferSizeCallback(window, nullptr);
    glfwSetFramebufferSizeCallback(window, resize);
    ASSERT_NE(resize, nullptr);
    std::shared_ptr<Segment> other = MakeScreen(false);

    const std::vector<std::pair<std::string, std::function<void()>>> causes{
        {"a tick that moves what is drawn", [&] {
             now += TickUnits;
             sprites.front()->m_position.x += 4.0f;
         }},
        {"the window system asks for the picture (exposed)", [&] { programRefresh(window); }},
        {"the window's framebuffer is resized", [&] { resize(window, 640, 480); }},
        {"a key", [&] { simulator->OnKey(GLFW_KEY_A, 0, GLFW_PRESS, 0); }},
        {"another screen", [&] { simulator->m_currentSegment = other; }},
        {"the picture goes through the frame target", [&] { simulator->m_throughFrameTarget = true; }},
        {"the configuration window", [&] { simulator->m_state = AppState::Configuration; }},
    };
    for (const auto& [name, cause] : causes)
    {
        SCOPED_TRACE(name);
        PassAtTick();
        PassAfter(0.004);
        const int before = Presented();
        cause();
        PassAfter(0.004);
        EXPECT_EQ(Presented(), before + 1);
        // Back as it was: the broadcast's still screen, drawn straight.
        sprites.front()->m_position = glm::vec2(300.0f, 230.0f);
        simulator->m_currentSegment = still;
        simulator->m_throughFrameTarget = false;
        simulator->m_state = AppState::SimulationRunning;
    }
}

// An animation between ticks is drawn at the moments its frame changes and
// not between them: at 64 frames a second the second frame of a tick shows
// from 1/64 s past it.
TEST_F(KeptFrameSimulator, AnAnimationIsDrawnWhenItsFrameChanges)
{
    simulator->m_currentSegment = MakeScreen(true);
    PassAtTick();
    const Frame first = ReadWindow("frame_kept_animation_first.png");
    EXPECT_EQ(PresentingPasses({0.005, 0.010, 0.020, 0.025, 0.030}), std::vector<double>{0.020});
    const Frame second = ReadWindow("frame_kept_animation_second.png");
    // Two frames a tick from the tick's own frame: one on at 1/64 s.
    const RGBAColor shownFirst = first.At(310, 240);
    const RGBAColor shownSecond = second.At(310, 240);
    EXPECT_NE(shownFirst, shownSecond);
}

// A tick that changes nothing drawn leaves the picture on show: its frame is
// drawn but neither finished nor presented, and the window keeps the same
// pixels (frame_kept_over_ticks.png).
TEST_F(KeptFrameSimulator, TicksThatChangeNothingDrawnPresentNothing)
{
    const Frame drawn = ReadWindow("frame_kept_drawn.png");
    const int before = Presented();
    // Two ticks and a third at its exact moment, with passes between them.
    for (double seconds : {0.010, 0.025, 0.010, 0.030, 0.019, 0.010})
        PassAfter(seconds);
    PassAtTick();
    EXPECT_EQ(Presented(), before);
    EXPECT_TRUE(SamePicture(drawn, ReadWindow("frame_kept_over_ticks.png")));
}

// The same quads show other pixels once a texture they draw was written: the
// tick after that presents its frame (frame_kept_texture_*.png).
TEST_F(KeptFrameSimulator, ATickAfterADrawnTextureWasWrittenPresentsIt)
{
    const RGBAColor white(255, 255, 255, 255);
    const std::vector<uint8_t> whiteRows(64 * 16 * 4, 255);
    const std::vector<std::pair<std::string, std::function<void()>>> writes{
        {"rows_replaced", [&] { stripTexture->UploadRows(0, 16, whiteRows.data()); }},
        {"drawn_into", [&] {
             Quorin::RenderManager& renderer = simulator->m_renderer;
             renderer.BeginFrameBuffer(glm::vec4(0.0f, 0.0f, 64.0f, 16.0f), *stripTexture, nullptr, white);
             renderer.EndFrameBuffer();
         }},
    };
    for (const auto& [name, write] : writes)
    {
        SCOPED_TRACE(name);
        stripTexture->UploadRows(0, 16, stripPixels.data());
        PassAtTick();
        ASSERT_EQ(ReadWindow("frame_kept_texture_before_" + name + ".png").At(310, 240), RGBAColor(200, 30, 30, 255));
        const int before = Presented();
        write();
        PassAtTick();
        EXPECT_EQ(Presented(), before + 1);
        EXPECT_EQ(ReadWindow("frame_kept_texture_" + name + ".png").At(310, 240), white);
    }
}

// Whatever a pass leaves on show, kept or presented, is what drawing that
// moment again shows, straight into the window and through the frame target:
// a strip animated at 16 frames a second changes at every other tick, and
// from a pass to the one at the same moment told to draw again the window
// does not change (frame_kept_again_*.png on a difference).
TEST_F(KeptFrameSimulator, WhatIsOnShowIsWhatDrawingItAgainShows)
{
    simulator->m_currentSegment = MakeScreen(true, 16.0f);
    for (bool throughTarget : {false, true})
    {
        SCOPED_TRACE(throughTarget ? "through the frame target" : "straight");
        simulator->m_throughFrameTarget = throughTarget;
        simulator->RequestRedraw();
        PassAtTick();
        int kept = 0;
        for (int pass = 0; pass < 24; ++pass)
        {
            const int before = Presented();
            PassAfter(1.0 / 60.0);
            kept += Presented() == before;
            const Frame shown = ReadWindow("");
            simulator->RequestRedraw();
            PassAfter(0.0);
            const Frame drawn = ReadWindow("");
            if (!SamePicture(shown, drawn))
            {
                ReadWindow("frame_kept_again_" + std::to_string(pass) + ".png");
                ADD_FAILURE() << "pass " << pass << " shows another picture than drawing it again";
            }
        }
        // Twelve ticks, six of which change the strip.
        EXPECT_GT(kept, 12);
    }
    simulator->m_throughFrameTarget = false;
}
