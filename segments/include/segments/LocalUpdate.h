// The local update screen: the home zone's nowcast (the National Weather
// Service's short-term forecast) as up to three pages of text under the
// header "NAT'L WEATHER SERVICE".
//
// Besides being a screen it tells the simulation how many pages the current
// nowcast fills: the simulation driver initialises the flavor's local update
// before the other segments and plays the flavor layout whose index is the
// page count that Init leaves in m_pageCount (0 = no local update, 1 to 3 =
// that many pages). An expired nowcast, or one with no text, leaves 0.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/SpriteFont.h"
#include "presentation/NWS_Segment.h"

class LocalUpdate : public NWS_Segment
{
public:
    static constexpr const char* HeaderText = "NAT'L WEATHER SERVICE";
    static constexpr glm::vec2 HeaderPosition{164.0f, 29.0f};
    static constexpr float HeaderSpacing = -0.5f;
    static constexpr RGBAColor HeaderColor = Segment::TitleColor;
    // The sample text of the configuration window's preview.
    static constexpr const char* PreviewText =
        "EXPECT CLEAR SKIES AND PLEASANT TEMPERATURES THROUGHOUT THE AFTERNOON. READINGS IN THE MID TO "
        "UPPER 70S WILL DROP TO THE UPPER 60S BY 5PM.";

    LocalUpdate();

    // Builds the pages and the page count (0 to 3) from the home city's
    // nowcast, or from the sample text in preview mode.
    void Init(Quorin::RenderManager& renderer, bool preview) override;
    // The titles and the current page, then the header in the small font.
    void RenderText(Quorin::RenderManager& renderer) override;
    std::string GetName() override { return "Local Update"; }
    // Carries the page durations and the small font's glyphs.
    std::shared_ptr<Segment> CreateNewDerived() override;
    // The lower display line's data sets and the home city's nowcast.
    void CollectData(DataSetCollection& data) override;

    // The pages of the text with the headlines centred above it behind a
    // blank line, reflowed to seven lines a page; then the page count (at
    // most 3), the no-text flag and the showing's duration. A blank text
    // gives no page. Needs the data font's glyphs only.
    void BuildPages(const std::string& text, const std::vector<std::string>& headlines);

    // Lets the pages run on: a page keeps the lines that fit boxHeight at
    // lineHeight pixels each, and passes the rest to the top of the next
    // page; what is left after the last page becomes further pages of as
    // many lines.
    static void ReflowPages(Quorin::SpriteFont::Pages& pages, float boxHeight, float lineHeight);

    // "tarnixsmalla" after Init: the header's font.
    Quorin::SpriteFont m_smallFont;
};
