// The lower display line: one process-wide object (LDLSegment::LDL) that
// types out short lines about the home city's current observation, one
// character every 6.25 ms and each line held for four seconds, and that
// alternates with the ad crawl (the scheduled crawl message moving right to
// left). When the line and the crawl are on is decided by the played flavor
// layout's time lists, measured on the presentation clock
// (Segment::GlobalTime). The line is rendered into its own 640x80 texture
// only when its visible text changes, and is painted at (70,398) by the LDL
// screen being shown. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/GLTexture.h"
#include "engine/SpriteFont.h"
#include "presentation/CrawlScroller.h"

class CityCC;
class LDLSegment;

namespace Quorin
{
class RenderManager;
}

class LDL
{
public:
    static constexpr glm::vec2 CrawlVelocity{-104.0f, 0.0f};
    static constexpr glm::vec2 TextPosition{70.0f, 398.0f};
    static constexpr glm::vec2 CrawlStart{0.0f, 398.0f};
    static constexpr size_t LineWidth = 32;           // characters
    static constexpr double LineTime = 4.0;           // seconds a line is shown
    static constexpr double CharacterTime = 0.00625;  // seconds per typed character
    static constexpr float LineSpacing = -0.5862069f; // letter spacing of the line
    static constexpr float CrawlSpacing = -1.0f;
    static constexpr int TextureWidth = 640;
    static constexpr int TextureHeight = 80;

    // Everything that one tick changes: a render-time copy of the line is a
    // copy of this.
    struct LineState
    {
        double typingClock = 5000.0;  // since the current line began to be typed
        double lineClock = 0.0;       // since the current line was shown
        uint64_t visibleCharacters = 0;
        uint16_t lineIndex = 0;       // in lines
        uint16_t producerIndex = 0;   // the producer that runs next (modulo 8)
        uint16_t lineTimeIndex = 0;   // next entry of the line's time list
        uint16_t crawlTimeIndex = 0;  // next entry of the crawl's time list
        bool crawlOn = false;
        bool lineOn = false;
        bool forcedOn = false;        // shown whatever the schedule (bulletin scroll)
        bool hidden = false;
        bool crawlEvent = false;      // a crawl entry fired in this tick
        std::string currentLine;
        std::string shownText;
        std::string previousShownText;
        const std::vector<double>* crawlTimes = nullptr;
        const std::vector<double>* lineTimes = nullptr;
        std::vector<std::string> lines; // the last producer's text, wrapped
        int32_t layout = 0;
    };

    // presentationClock: Segment::GlobalTime. Resets it (see Reset).
    explicit LDL(double* presentationClock);
    LDL(const LDL&) = delete;
    LDL& operator=(const LDL&) = delete;

    // Loads the font, makes the line texture, Reset, takes the scheduled
    // crawl message and the flavor's time lists, sets up the crawl and runs
    // the first producer. The city must be set before.
    void Init(Quorin::RenderManager& renderer, bool preview);
    // Presentation clock 0, the line complete at once when it shows, the
    // schedule from its first entries, everything off.
    void Reset();
    // One tick of the schedule, the crawl and the typing.
    void Update(const double& dt);
    // Renders the crawl's chunks, or the line texture when its text changed.
    void PreRender(Quorin::RenderManager& renderer, const double& t);
    // Paints the crawl or the line into the current sprite batch.
    void Draw(Quorin::RenderManager& renderer, const double& t);

    void SetLayout(int layout) { m_state.layout = layout; }
    // Hiding also restarts the cycle of lines at the city line.
    void SetHidden(bool hidden);
    // Shown whatever the schedule says; the crawl stays off meanwhile.
    void SetForcedOn(bool forced) { m_state.forcedOn = forced; }
    // Puts the current segment's strip background on top (true) or back.
    void ShowBackground(bool show);
    // Runs the producer of the producer index (modulo 8), or the next one
    // with something to show, into lines.
    void NextProducer();
    // Deletes the line texture, the crawl's textures and the font's.
    void ReleaseResources();

    // The crawl message scheduled now: empty for none, for a profile with a
    // crawl interval of 0, or for a slot naming no message.
    static std::string ScheduledCrawlText();

    bool CrawlShowing() const { return m_state.crawlOn && !m_state.forcedOn && m_crawl.HasChunks(); }
    bool LineShowing() const { return m_state.lineOn || m_state.forcedOn; }

    LDLSegment* m_currentSegment = nullptr;
    CityCC* m_city = nullptr;
    Quorin::SpriteFont m_font;
    LineState m_state;
    glm::vec2 m_textPosition = TextPosition;
    CrawlScroller m_crawl;
    Quorin::GLTexture m_lineTexture;
    double* m_presentationClock;

private:
    // A copy of the state for drawing the moment between two ticks: no
    // font, crawl or texture of its own, and no segment to change.
    struct RenderCopy
    {
    };
    LDL(const LDL& source, RenderCopy);

    void RenderLine(Quorin::RenderManager& renderer, const std::string& text);
};
