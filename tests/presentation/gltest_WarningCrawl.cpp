// The warning crawl under a real window, driven tick by tick as the main
// loop drives it: passes with a beep each, the music and narration lowered
// while the beep sounds and always brought back, the band and text in the
// normal and the radar colours. Frames are written as presentation_crawl_*.png.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "feeds/NWSBulletinData.h"
#include "presentation/WarningCrawl.h"
#include "support/PresentationGLTest.h"
#include "support/TestMusic.h"
#include "support/TestSegment.h"

using namespace PresentationTest;

namespace
{

constexpr double Tick = 1.0 / 32.0;

std::shared_ptr<NWSBulletinData> Warning(const std::string& text, uint64_t priority = 10,
                                         std::chrono::seconds expiresIn = std::chrono::hours(1))
{
    auto bulletin = std::make_shared<NWSBulletinData>();
    bulletin->m_text = text;
    bulletin->m_category = NWSBulletinData::CategoryWarning;
    bulletin->m_active = true;
    bulletin->m_issued = NWSBulletinData::Clock::now();
    bulletin->m_expires = NWSBulletinData::Clock::now() + expiresIn;
    bulletin->m_priority = priority;
    return bulletin;
}

class CrawlTest : public PresentationGLTest
{
protected:
    void SetUp() override
    {
        PresentationGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Segment::NarrationVolumeScale = 1.0f;
        m_segment = std::make_shared<TestSegment>();
        m_song = m_music.MakeSong("music", 600000, 0.8f);
        m_song->Play();
        ASSERT_TRUE(m_song->IsPlaying());
    }

    void ReleaseStatics() override
    {
        PresentationGLTest::ReleaseStatics();
        Segment::NarrationVolumeScale = 1.0f;
    }

    // A crawl taken into play as the main loop takes it, with a beep of 1.5 s.
    std::unique_ptr<WarningCrawl> Play(const std::string& text = "TORNADO WARNING FOR POLK COUNTY")
    {
        auto crawl = std::make_unique<WarningCrawl>(Warning(text), &m_music.Engine(), &m_segment);
        crawl->m_currentSong = [this] { return m_playing ? m_song : nullptr; };
        crawl->Init(Renderer(), false);
        crawl->UseBeep(m_music.Engine().CreateSoundFromMemory(SilentWav(1500)));
        return crawl;
    }

    // One tick and one frame's passes, with the sound output moving along.
    void Tick1(WarningCrawl& crawl)
    {
        crawl.Update(Tick);
        crawl.PreRender(Renderer(), 0.0);
        m_music.Mix(Tick);
    }

    float MusicVolume() const { return m_song->m_sound->GetVolume(); }

    TestMusic m_music{"crawl"};
    std::shared_ptr<Segment> m_segment;
    std::shared_ptr<Song> m_song;
    bool m_playing = true;
};

} // namespace

TEST_F(CrawlTest, TheFirstTickBeepsAndLowersUntilTheBeepIsOver)
{
    auto crawl = Play();
    EXPECT_EQ(crawl->m_beepSpan, 1.75);
    Tick1(*crawl);
    EXPECT_TRUE(crawl->m_beep->IsPlaying());
    EXPECT_TRUE(crawl->m_musicLowered);
    EXPECT_FLOAT_EQ(MusicVolume(), 0.2f * 0.8f);
    EXPECT_FLOAT_EQ(Segment::NarrationVolumeScale, 0.2f);

    // The pass began at the first tick: restored at the first tick more than
    // 1.75 s after it, that is the 58th.
    for (int i = 2; i <= 57; ++i)
        Tick1(*crawl);
    EXPECT_TRUE(crawl->m_musicLowered);
    Tick1(*crawl);
    EXPECT_FALSE(crawl->m_musicLowered);
    EXPECT_FLOAT_EQ(MusicVolume(), 0.8f);
    EXPECT_FLOAT_EQ(Segment::NarrationVolumeScale, 1.0f);
}

TEST_F(CrawlTest, EveryPassBeepsOnce)
{
    auto crawl = Play();
    int passes = 0;
    int beeps = 0;
    bool beeping = false;
    // About 12.5 s a pass for a text of one chunk.
    for (int i = 0; i < 40 * 32; ++i)
    {
        if (crawl->m_scroller.m_position == crawl->m_scroller.m_start)
            ++passes;
        Tick1(*crawl);
        const bool now = crawl->m_beep->IsPlaying();
        beeps += now && !beeping;
        beeping = now;
        if (crawl->m_beepClock == 0.0)
        {
            EXPECT_TRUE(crawl->m_musicLowered) << "pass " << passes;
        }
    }
    EXPECT_EQ(passes, 4);
    EXPECT_EQ(beeps, passes);
    EXPECT_FALSE(crawl->m_musicLowered);
}

TEST_F(CrawlTest, VolumesComeBackWhateverHappensToTheMusic)
{
    struct Case
    {
        const char* what;
        // Runs once the crawl has lowered the volumes; then the crawl ticks on
        // for two seconds unless stopped.
        std::function<void(WarningCrawl&)> act;
        bool keepTicking;
    };
    const Case cases[] = {
        {"the music stops while lowered", [this](WarningCrawl&) { m_song->Stop(); }, true},
        {"the entry loses its song", [this](WarningCrawl&) { m_playing = false; }, true},
        {"the crawl is replaced or its bulletin ends", [](WarningCrawl& c) { c.RestoreVolumes(); }, false},
        {"the simulation ends (which stops the music)",
         [this](WarningCrawl& c) {
             c.StopBeep();
             m_song->Stop();
         },
         false},
    };
    for (const Case& c : cases)
    {
        m_playing = true;
        m_song->Play();
        auto crawl = Play();
        Tick1(*crawl);
        ASSERT_TRUE(crawl->m_musicLowered) << c.what;
        c.act(*crawl);
        for (int i = 0; c.keepTicking && i < 64; ++i)
            Tick1(*crawl);
        EXPECT_FALSE(crawl->m_musicLowered) << c.what;
        EXPECT_FLOAT_EQ(Segment::NarrationVolumeScale, 1.0f) << c.what;
        if (m_song->IsPlaying())
        {
            EXPECT_FLOAT_EQ(MusicVolume(), 0.8f) << c.what;
        }
    }
    // Stopping also silences the beep.
    auto crawl = Play();
    Tick1(*crawl);
    crawl->StopBeep();
    EXPECT_FALSE(crawl->m_beep->IsPlaying());
}

TEST_F(CrawlTest, WithoutMusicTheBeepPlaysAndNothingIsLowered)
{
    m_song->Stop();
    auto crawl = Play();
    Tick1(*crawl);
    EXPECT_TRUE(crawl->m_beep->IsPlaying());
    EXPECT_FALSE(crawl->m_musicLowered);
    EXPECT_FLOAT_EQ(Segment::NarrationVolumeScale, 1.0f);

    // Nor without a running segment or a way to the music.
    auto bare = std::make_unique<WarningCrawl>(Warning("SEVERE THUNDERSTORM WARNING"), &m_music.Engine(), nullptr);
    bare->Init(Renderer(), false);
    bare->Update(Tick);
    EXPECT_FALSE(bare->m_musicLowered);
}

TEST_F(CrawlTest, TheBeepLowersTheLinkedSongWhenThatIsWhatPlays)
{
    // A bulletin scroll switched the entry's song to its linked song.
    m_song->m_linked = m_music.MakeSong("linked", 600000, 0.6f);
    m_song->Play();
    m_song->SwitchToLinked(true);
    ASSERT_TRUE(m_song->m_linked->IsPlaying());
    ASSERT_FALSE(m_song->IsPlaying());

    auto crawl = Play();
    Tick1(*crawl);
    EXPECT_TRUE(crawl->m_musicLowered);
    EXPECT_FLOAT_EQ(m_song->m_linked->m_sound->GetVolume(), 0.2f * 0.6f);
    EXPECT_FLOAT_EQ(Segment::NarrationVolumeScale, 0.2f);
    crawl->RestoreVolumes();
    EXPECT_FLOAT_EQ(m_song->m_linked->m_sound->GetVolume(), 0.6f);
}

TEST_F(CrawlTest, BandAndTextInNormalAndRadarColours)
{
    auto crawl = Play("TORNADO WARNING IN EFFECT UNTIL 1030 PM FOR NORTHERN POLK COUNTY");
    // Far enough for the text to be on screen.
    for (int i = 0; i < 4 * 32; ++i)
        Tick1(*crawl);
    const auto frame = [&](const std::string& name) {
        crawl->PreRender(Renderer(), 0.0);
        Renderer().BeginFrameBuffer(glm::vec4(0, 0, 640, 480), m_frame, nullptr, FrameClear);
        crawl->Draw(Renderer(), 0.0);
        Renderer().EndFrameBuffer();
        return Read(m_frame, name);
    };

    const Shot normal = frame("crawl_normal");
    EXPECT_EQ(normal.At(2, 478), WarningCrawl::BandColor);
    EXPECT_EQ(normal.At(637, 404), WarningCrawl::BandColor);
    EXPECT_EQ(normal.At(320, 401), FrameClear);
    EXPECT_GT(normal.Count(WarningCrawl::TextColor, 0, 398, 640, 480), 300);
    EXPECT_EQ(normal.Count(WarningCrawl::TextColor, 0, 0, 640, 390), 0);

    crawl->SetRadarMode(true);
    const Shot radar = frame("crawl_radar");
    EXPECT_EQ(radar.At(2, 478), WarningCrawl::RadarBandColor);
    EXPECT_GT(radar.Count(WarningCrawl::RadarTextColor, 0, 398, 640, 480), 300);
    EXPECT_EQ(radar.Count(WarningCrawl::TextColor, 0, 398, 640, 480), 0);

    // The same mode again re-renders nothing; the band colour is set anyway.
    crawl->SetRadarMode(false);
    crawl->PreRender(Renderer(), 0.0);
    for (const auto& texture : crawl->m_scroller.m_ring)
    {
        if (texture)
            texture->m_needsRendering = false;
    }
    crawl->SetRadarMode(false);
    for (const auto& texture : crawl->m_scroller.m_ring)
    {
        if (texture)
        {
            EXPECT_FALSE(texture->m_needsRendering);
        }
    }
    EXPECT_EQ(WarningCrawl::Band().m_color, WarningCrawl::BandColor);
}

TEST_F(CrawlTest, EmptyExpiredAndMissingArguments)
{
    // A text of nothing: no band, no beep, no pass.
    auto empty = Play("");
    Tick1(*empty);
    EXPECT_FALSE(empty->m_beep->IsPlaying());
    EXPECT_FALSE(empty->m_musicLowered);
    Renderer().BeginFrameBuffer(glm::vec4(0, 0, 640, 480), m_frame, nullptr, FrameClear);
    empty->Draw(Renderer(), 0.0);
    Renderer().EndFrameBuffer();
    EXPECT_EQ(Read(m_frame).CountOther(FrameClear, 0, 0, 640, 480), 0);

    // Characters the font lacks crawl as its blanks.
    auto foreign = Play("CAF\xC3\x89 \x01 WARNING");
    for (int i = 0; i < 64; ++i)
        Tick1(*foreign);

    EXPECT_TRUE(WarningCrawl(Warning("X"), &m_music.Engine(), &m_segment).IsActive());
    EXPECT_FALSE(WarningCrawl(Warning("X", 10, std::chrono::seconds(-1)), &m_music.Engine(), &m_segment).IsActive());

    const auto message = [&](std::shared_ptr<NWSBulletinData> bulletin, SoundEngine* sound) {
        try
        {
            WarningCrawl crawl(std::move(bulletin), sound, &m_segment);
        }
        catch (const std::invalid_argument& error)
        {
            return std::string(error.what());
        }
        return std::string();
    };
    EXPECT_EQ(message(nullptr, &m_music.Engine()), "WarningCrawl: Parameter nwsBD cannot be null");
    EXPECT_EQ(message(Warning("X"), nullptr), "WarningCrawl: Parameter se cannot be null");
    EXPECT_EQ(message(nullptr, nullptr), "WarningCrawl: Parameter nwsBD cannot be null");
}
