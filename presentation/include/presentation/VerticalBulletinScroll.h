// The vertical bulletin scroll: the presentation of an active statement
// bulletin. It plays over the segment that runs when it begins (the segment
// underneath): a short intro of timed events rearranges the lower display
// line, the dividers and the clock and clears the screen to dark red, the
// music switches to the playing song's linked song, and the bulletin text,
// reflowed into lines of about 32 columns, scrolls up from the bottom of the
// screen twice; then the scroll puts the line, the clock and the narration
// permission back and reports itself finished.
//
// The text is rendered ten lines at a time into a ring of three 508 x 400
// textures, only when one of them has left the top of the screen; a frame
// draws the three textures. Made on the download thread (the constructor),
// everything else on the main thread, which owns the shared line, clock and
// background box that the intro events change.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/GLTexture.h"
#include "engine/SpriteFont.h"
#include "foundation/Text.h"
#include "presentation/LDLSegment.h"

class NWSBulletinData;
class Song;

class VerticalBulletinScroll : public LDLSegment
{
public:
    // One intro event: code 0 to 8, fired on the first tick whose elapsed
    // time exceeds its time (at most one per tick).
    struct Event
    {
        uint32_t code = 0;
        double time = 0.0;
        bool operator==(const Event& other) const = default;
    };

    struct Target
    {
        Quorin::GLTexture texture;
        // 40 x (lines drawn into it + 1).
        float extent = 0.0f;
        // The text's last line is in it.
        bool complete = false;
    };

    // What Reset puts back.
    struct SavedState
    {
        bool narrationAllowed = true;
        bool dividerTopVisible = true;
        bool dividerBottomVisible = true;
        bool ldlBackgroundVisible = true;
        glm::vec2 dividerTopPosition{0.0f, 0.0f};
        glm::vec2 dividerBottomPosition{0.0f, 0.0f};
        glm::vec2 ldlBackgroundPosition{0.0f, 0.0f};
        float ldlBackgroundHeight = 0.0f;
    };

    struct ScrollPosition
    {
        glm::vec2 position{0.0f, 0.0f};
        // Ring index of the top target.
        uint32_t top = 0;
    };

    struct Cursor
    {
        double time = 0.0;
        size_t next = 0;
    };

    static constexpr glm::vec2 Velocity{0.0f, -40.5f};
    static constexpr float LineAdvance = 40.0f;
    static constexpr size_t LinesPerTarget = 10;
    static constexpr glm::ivec2 TargetSize{508, 400};
    static constexpr float RingStep = 400.0f;
    static constexpr glm::vec2 Origin{70.0f, 385.0f};
    static constexpr RGBAColor TextColor = DefaultTextColor;
    static constexpr RGBAColor BackgroundColor{51, 9, 18, 255};
    static constexpr uint32_t FinishedPasses = 2;

    // Throws std::invalid_argument "bulletin cannot be nullptr". Saves the
    // layout of its own line boxes.
    explicit VerticalBulletinScroll(std::shared_ptr<NWSBulletinData> bulletin);
    ~VerticalBulletinScroll() override;

    // Saves the narration permission now in force (unless CopySavedState
    // gave it one), keeps the music and the segment underneath, builds the
    // intro for the segment's kind and runs Init. A bulletin without text
    // finishes at once.
    void Begin(Quorin::RenderManager& renderer, std::shared_ptr<Song> music, std::shared_ptr<Segment> underneath);
    // Straight into the scrolling layout, without intro (a scroll that
    // replaces a running one), and onto the screen as the intro's end puts
    // it: the segment underneath let go with its narration stopped,
    // narration off, the music switched to its linked song.
    void StartScrolling();
    void CopySavedState(const VerticalBulletinScroll& other);
    // Puts the screen back as saved.
    void Reset();
    // Finishes at once, from any state.
    void EndIt();
    bool IsFinished() const { return m_passes >= FinishedPasses; }
    // While a warning crawl shows over it: puts the screen back as saved
    // (line, clock, boxes, narration permission) and lets go of the segment
    // underneath, keeping the text where it is. The caller switches the
    // music back. Nothing for a finished or already suspended scroll.
    void Suspend();
    // After the crawl: straight back into the scrolling layout, without the
    // intro; the running segment's narration stops and the music switches
    // to its linked song again. A scroll whose bulletin has ended meanwhile
    // finishes instead.
    void Resume(Segment* running);
    bool IsSuspended() const { return m_suspended; }
    // The bulletins' order: an inactive one before an active one, then priority.
    bool BulletinLess(const VerticalBulletinScroll& other) const;
    const NWSBulletinData& GetBulletin() const { return *m_bulletin; }

    // The intro timeline for a segment of the kind underneath.
    static std::vector<Event> IntroTimeline(BulletinUnderlay underlay);
    // The dark background box that every scroll shares.
    static Quorin::Box& Background();

    void Init(Quorin::RenderManager& renderer, bool preview) override;
    void Update(const double& dt) override;
    void PreRender(Quorin::RenderManager& renderer, const double& t) override;
    void Draw(Quorin::RenderManager& renderer, const double& t) override;
    std::string GetName() override;
    // Not supported: throws std::runtime_error.
    std::shared_ptr<Segment> CreateNewDerived() override;

    Quorin::SpriteFont m_scrollFont;
    std::vector<std::string> m_lines;
    std::shared_ptr<NWSBulletinData> m_bulletin;
    std::shared_ptr<Segment> m_underlying;
    std::shared_ptr<Song> m_music;
    Segment* m_travelForecast = nullptr;
    std::vector<Event> m_events;
    std::array<Target, 3> m_targets;
    bool m_scrolling = false;
    uint64_t m_nextLine = 0;
    uint32_t m_passes = 0;
    std::deque<Target*> m_refill;
    ScrollPosition m_scroll;
    Cursor m_cursor;
    SavedState m_saved;
    bool m_suspended = false;
    // m_saved came from the running scroll this one replaces.
    bool m_savedCopied = false;
    // The travel forecast whose rows event 1 holds, until the scroll lets
    // them go (finished, ended, suspended, replaced or destroyed).
    std::weak_ptr<Segment> m_heldRows;

private:
    void Fire(uint32_t code);
    // Lets go of the segment underneath, stopping its narration, and turns
    // narration off; nothing without one.
    void TakeOverScreen();
    // What Reset and Suspend put back.
    void RestoreScreen();
    // The held travel rows move again.
    void ReleaseRows();
    // The scrolling layout of the line boxes and the background.
    void ScrollingLayout();
    // Moves the position by dt; the top target when it has just left the top.
    Target* Step(ScrollPosition& scroll, double dt) const;
    void FillRing(Quorin::RenderManager& renderer);
    void RenderNextLines(Quorin::RenderManager& renderer, Target& target);
};
