// WarningCrawl: text preparation, the pass and beep logic, the band.
#include "presentation/WarningCrawl.h"

#include <stdexcept>

#include "engine/RenderManager.h"
#include "engine/Sound.h"
#include "feeds/NWSBulletinData.h"
#include "foundation/DataManager.h"
#include "foundation/Log.h"
#include "locations/Song.h"
#include "presentation/BulletinText.h"
#include "presentation/Segment.h"

namespace
{

const char* const FontName = "tarnixa";
const char* const BeepName = "warn";

// One band for all crawls: only one crawl shows at a time. Main thread only.
Quorin::Box& SharedBand()
{
    static Quorin::Box band(WarningCrawl::BandPosition, WarningCrawl::BandSize, WarningCrawl::BandColor);
    return band;
}

} // namespace

WarningCrawl::WarningCrawl(std::shared_ptr<NWSBulletinData> bulletin, SoundEngine* sound,
                           std::shared_ptr<Segment>* currentSegment)
    : m_bulletin(std::move(bulletin)), m_soundEngine(sound), m_currentSegment(currentSegment)
{
    if (m_bulletin == nullptr)
        throw std::invalid_argument("WarningCrawl: Parameter nwsBD cannot be null");
    if (m_soundEngine == nullptr)
        throw std::invalid_argument("WarningCrawl: Parameter se cannot be null");
    m_text = bulletin_text::CrawlLine(m_bulletin->m_text);
}

WarningCrawl::~WarningCrawl()
{
    m_scroller.ReleaseTextures();
}

void WarningCrawl::Init(Quorin::RenderManager& renderer, bool /*preview*/)
{
    m_font.Init(DataManager::GetFont(FontName), renderer);
    m_scroller.Init(m_text, m_font, Velocity, LetterSpacing, TextColor, TextOrigin);
    UseBeep(m_soundEngine->CreateSoundFromMemory(DataManager::GetAudio(BeepName)));
}

void WarningCrawl::UseBeep(std::unique_ptr<Sound> beep)
{
    m_beep = std::move(beep);
    const double length = m_beep != nullptr ? m_beep->GetLength() / 1000.0 : 0.0;
    m_beepSpan = length + BeepMargin;
}

void WarningCrawl::Update(const double& dt)
{
    // A text without characters has nothing to crawl: no pass, no beep.
    if (!m_scroller.HasChunks())
        return;
    m_beepClock += dt;
    // The scroller stands at its start after Init and after every chunk has
    // passed: a pass begins.
    if (m_scroller.m_position == m_scroller.m_start)
        BeginPass();
    m_scroller.Update(dt);
    // Whether or not the music still plays: volumes left lowered would stay
    // lowered for the rest of the run.
    if (m_musicLowered && m_beepClock > m_beepSpan)
        RestoreVolumes();
}

void WarningCrawl::BeginPass()
{
    m_beepClock = 0.0;
    const std::shared_ptr<Song> song = PlayingMusic();
    if (song != nullptr)
    {
        m_loweredSong = song;
        LogLine("WarningCrawl: lowering music volume for beep");
        song->SetVolume(LoweredLevel * song->m_volume);
        if (Segment* segment = CurrentSegment())
            segment->SetNarrationVolume(LoweredLevel);
        else
            Segment::NarrationVolumeScale = LoweredLevel;
        m_musicLowered = true;
    }
    // A beep still sounding is left alone, so a short pass gives no second beep.
    if (m_beep != nullptr)
        m_beep->Play();
}

void WarningCrawl::RestoreVolumes()
{
    if (!m_musicLowered)
        return;
    if (const std::shared_ptr<Song> song = m_loweredSong.lock(); song != nullptr && song->IsPlaying())
        song->RestoreVolume();
    m_loweredSong.reset();
    if (Segment* segment = CurrentSegment())
        segment->SetNarrationVolume(1.0f);
    else
        Segment::NarrationVolumeScale = 1.0f;
    m_musicLowered = false;
}

void WarningCrawl::StopBeep()
{
    m_musicLowered = false;
    if (m_beep != nullptr)
        m_beep->Stop();
    Segment::NarrationVolumeScale = 1.0f;
}

void WarningCrawl::PreRender(Quorin::RenderManager& renderer, const double& t)
{
    if (m_radarMode)
        m_scroller.PreRender(renderer, t, RadarTextColor, RadarShadowColor);
    else
        m_scroller.PreRender(renderer, t);
}

void WarningCrawl::Draw(Quorin::RenderManager& renderer, const double& t)
{
    if (!m_scroller.HasChunks())
        return;
    Quorin::SpriteBatch& batch = *renderer.m_currentBatch;
    SharedBand().Draw(batch, t, glm::vec2(0.0f, 0.0f));
    m_scroller.Draw(batch, t);
}

bool WarningCrawl::IsActive() const
{
    return m_bulletin->IsActive();
}

void WarningCrawl::SetRadarMode(bool radar)
{
    if (radar != m_radarMode)
        m_scroller.MarkAllForRendering();
    m_radarMode = radar;
    SharedBand().m_color = radar ? RadarBandColor : BandColor;
}

const Quorin::Box& WarningCrawl::Band()
{
    return SharedBand();
}

std::shared_ptr<Song> WarningCrawl::CurrentSong() const
{
    return m_currentSong ? m_currentSong() : nullptr;
}

std::shared_ptr<Song> WarningCrawl::PlayingMusic() const
{
    std::shared_ptr<Song> song = CurrentSong();
    if (song == nullptr)
        return nullptr;
    if (song->IsPlaying())
        return song;
    // A bulletin scroll may have switched the entry's song to its linked one.
    if (song->m_linked != nullptr && song->m_linked->IsPlaying())
        return song->m_linked;
    return nullptr;
}

Segment* WarningCrawl::CurrentSegment() const
{
    return m_currentSegment != nullptr ? m_currentSegment->get() : nullptr;
}
