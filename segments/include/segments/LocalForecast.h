// The local forecast screen ("36 hour forecast"): the first three periods of
// the home zone's forecast text (the National Weather Service zone forecast,
// for example tonight, tomorrow and tomorrow night) as three pages of at most
// seven lines, the zone's headlines first, framed by stars.
//
// A period's text runs on into the next page when it does not fit, behind a
// blank line; what is left after the third page is not shown. A product that
// lacks period 2 or 3 shows the periods it has. Without a usable zone
// forecast (bad data, or no first period) the screen shows its titles, the
// blue box and the NOAA logo with no page text for its full time.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/SpriteFont.h"
#include "presentation/NWS_Segment.h"

class LocalForecast : public NWS_Segment
{
public:
    using Page = Quorin::SpriteFont::Page;
    using Pages = Quorin::SpriteFont::Pages;

    // 7 lines of 40 pixels fit the 281-pixel text box.
    static constexpr size_t MaxLinesPerPage = 7;
    static constexpr size_t PeriodsShown = 3;
    // The sample text of the configuration window's preview.
    static constexpr const char* PreviewText =
        "TODAY...MOSTLY SUNNY. HIGHS IN THE MID 70S. SOUTHWEST WIND 5 TO 10 MPH.";

    LocalForecast();

    // Builds up to three pages from the home city's zone forecast (one page
    // of sample text in preview mode).
    void Init(Quorin::RenderManager& renderer, bool preview) override;
    std::string GetName() override { return "36 hour forecast"; }
    // Carries the page durations.
    std::shared_ptr<Segment> CreateNewDerived() override;
    // The lower display line's data sets and the home city's zone forecast.
    void CollectData(DataSetCollection& data) override;

    // One page per period: the lines still pending (headlines, or what the
    // period before left over) with a blank line after them, then as much of
    // the period's own first wrapped page as fits in seven lines; the rest of
    // that page and the period's further pages wait for the next page.
    // periods holds the wrapped pages of each period in order. Lines still
    // pending after the last period are dropped.
    static Pages ComposePages(Page pending, const std::vector<Pages>& periods);

    // The pages of the periods' texts, the headlines framed by stars before
    // them (ComposePages); an empty text is a missing period, which gives no
    // lines. Needs the data font's glyphs only.
    void BuildPages(const std::vector<std::string>& headlines, const std::vector<std::string>& periodTexts);
    // The text wrapped into the NWS text box in the data font.
    Pages WrapPeriod(const std::string& text) const;
};
