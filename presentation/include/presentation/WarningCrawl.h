// The warning crawl: the presentation of an active warning bulletin. A dark
// red band over the lower display line in which the bulletin's whole text
// crawls from right to left in the font "tarnixa", pass after pass, with a
// warning beep at the start of every pass; while the beep sounds the music
// and the running segment's narration are lowered to a fifth of their
// volume.
//
// Made on the download thread (which touches nothing but the new object),
// then taken into play, updated and drawn on the main thread: the main loop
// gives it the way to its playing song (m_currentSong), calls Init, and while
// the bulletin is active calls SetRadarMode and Update on every tick and
// PreRender and Draw on every frame. Volumes lowered by a beep always come
// back: when the beep is over, when the crawl is stopped, replaced or its
// bulletin has ended (RestoreVolumes).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/Drawable.h"
#include "engine/SpriteFont.h"
#include "foundation/Color.h"
#include "foundation/Text.h"
#include "presentation/CrawlScroller.h"
#include "presentation/GraphicalComponent.h"

class NWSBulletinData;
class Segment;
class Song;
class Sound;
class SoundEngine;

class WarningCrawl : public GraphicalComponent
{
public:
    static constexpr RGBAColor BandColor{145, 30, 0, 255};
    static constexpr RGBAColor RadarBandColor{112, 28, 6, 255};
    static constexpr RGBAColor TextColor = DefaultTextColor;
    static constexpr RGBAColor RadarTextColor{125, 128, 111, 255};
    static constexpr RGBAColor RadarShadowColor{62, 66, 20, 255};
    static constexpr glm::vec2 BandPosition{0.0f, 403.0f};
    static constexpr glm::ivec2 BandSize{640, 477};
    static constexpr glm::vec2 Velocity{-104.0f, 0.0f};
    static constexpr float LetterSpacing = -1.0f;
    static constexpr glm::vec2 TextOrigin{0.0f, 398.0f};
    // Music and narration while the beep sounds, as a share of their volume.
    static constexpr float LoweredLevel = 0.2f;
    // The volumes come back this long after the beep has ended.
    static constexpr double BeepMargin = 0.25;

    // Prepares the text. Throws std::invalid_argument for a null bulletin or
    // sound engine. currentSegment is the application's current-segment slot.
    WarningCrawl(std::shared_ptr<NWSBulletinData> bulletin, SoundEngine* sound,
                 std::shared_ptr<Segment>* currentSegment);
    ~WarningCrawl() override;
    WarningCrawl(const WarningCrawl&) = delete;
    WarningCrawl& operator=(const WarningCrawl&) = delete;

    // Font, scroller and the beep "Audio/warn"; the preview flag is ignored.
    void Init(Quorin::RenderManager& renderer, bool preview) override;
    // A pass that begins beeps and lowers the music; the crawl moves on; the
    // volumes come back once the beep is over.
    void Update(const double& dt) override;
    void PreRender(Quorin::RenderManager& renderer, const double& t) override;
    // The band, then the text; nothing for a text without characters.
    void Draw(Quorin::RenderManager& renderer, const double& t) override;

    // The bulletin is active and not expired.
    bool IsActive() const;
    // Radar colours (true) or the normal ones.
    void SetRadarMode(bool radar);
    // Stops the beep and gives the narration its volume back (the caller
    // stops the music itself).
    void StopBeep();
    // Whatever a beep lowered comes back at once: the music to its own
    // volume, the narration to its full scale.
    void RestoreVolumes();
    // The beep, and the span after a pass's start during which the volumes
    // stay lowered (Init uses the archive's beep).
    void UseBeep(std::unique_ptr<Sound> beep);

    const NWSBulletinData& GetBulletin() const { return *m_bulletin; }
    const std::string& GetText() const { return m_text; }
    // The band that every crawl draws (its colour follows the radar mode).
    static const Quorin::Box& Band();

    double m_beepClock = 0.0;
    // The music of the playlist entry now playing (null for none); set by
    // the main loop when it takes the crawl into play.
    std::function<std::shared_ptr<Song>()> m_currentSong;
    Quorin::SpriteFont m_font;
    std::shared_ptr<NWSBulletinData> m_bulletin;
    SoundEngine* m_soundEngine = nullptr;
    std::unique_ptr<Sound> m_beep;
    std::string m_text;
    double m_beepSpan = BeepMargin;
    CrawlScroller m_scroller;
    bool m_radarMode = false;
    bool m_musicLowered = false;
    std::shared_ptr<Segment>* m_currentSegment = nullptr;
    // The music that the beep lowered: it comes back even when the entry
    // has changed its song meanwhile.
    std::weak_ptr<Song> m_loweredSong;

private:
    // The song of the playing entry, or null.
    std::shared_ptr<Song> CurrentSong() const;
    // The music that sounds now: that song, or its linked song when that is
    // the one playing; null when neither plays.
    std::shared_ptr<Song> PlayingMusic() const;
    // The running segment, or null.
    Segment* CurrentSegment() const;
    void BeginPass();
};
