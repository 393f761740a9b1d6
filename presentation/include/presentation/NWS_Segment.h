// The base of the screens that show National Weather Service text (the
// local update and the local forecast): the NOAA logo and up to three pages
// of text lines, each page shown for its own time, and the paragraph
// formatter that centres headlines in the text box. Abstract: the concrete
// screen fills the pages in its Init and calls UpdateTotalDuration.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/Drawable.h"
#include "presentation/DataSegment.h"

class NWS_Segment : public DataSegment
{
public:
    static constexpr size_t MaxPages = 3;
    // Width and height of the NWS text box, in pixels.
    static constexpr glm::vec2 TextBoxSize{508.0f, 281.0f};
    // Pixels from one page line to the next.
    static constexpr float LineHeight = 40.0f;

    // One title line; adds "NOAA logo" right after the blue box.
    explicit NWS_Segment(const std::string& title);

    // Empties the pages, DataSegment::Init, the NOAA logo picture. The page
    // index and clock stay: a played segment object is shown once.
    void Init(Quorin::RenderManager& renderer, bool preview) override;
    // Turns the page when its time is up (at most one turn per tick).
    void Update(const double& dt) override;
    // The titles and the lines of the page to show.
    void RenderText(Quorin::RenderManager& renderer) override;
    // Shows the next page already in the frame just before the tick that
    // turns to it.
    void PreRender(Quorin::RenderManager& renderer, const double& t) override;
    // LDLSegment::Draw, then the text texture over everything.
    void Draw(Quorin::RenderManager& renderer, const double& t) override;
    // pages < 0: m_duration; else the sum of the first min(pages, 3) page durations.
    double GetDuration(int pages) override;
    // Done after the sum of the counted pages' durations.
    bool IsDone() override;
    double GetOverrun() override;
    // The whole showing: every counted page.
    double GetShowingDuration() override;

    // m_totalDuration := the sum of the first m_pageCount page durations.
    void UpdateTotalDuration();
    void CopyPageDurations(const NWS_Segment& other);
    // Centres each paragraph in the text box (between "* " and " *" with
    // star), an empty line between paragraphs, and puts the lines at the
    // front of out.
    void FormatParagraphs(const std::vector<std::string>& paragraphs, std::vector<std::string>& out,
                          bool star) const;

    std::array<double, MaxPages> m_pageDurations{10.0, 10.0, 10.0};
    Quorin::Background m_noaaLogo;
    float m_textTop = 108.0f;
    std::vector<std::vector<std::string>> m_pages;
    bool m_noText = false;
    double m_pageClock = 0.0;
    double m_totalDuration = 0.0;
    uint32_t m_page = 0;
    uint32_t m_renderPage = 0;
    uint32_t m_pageCount = 3;
    float m_textX = 70.0f;
    float m_lineY = 108.0f;

private:
    // The duration of the current page; 0 outside the three.
    double CurrentPageDuration() const;
    bool NextPageDue(double clock) const;
};
