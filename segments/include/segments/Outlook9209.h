// The 30-day outlook screen: one page of text that tells the period of the
// Climate Prediction Center's monthly outlook and whether temperatures and
// precipitation at the home city are expected to be normal, above normal or
// below normal. A data screen: blue box, lower display line and clock under
// the text. With bad outlook data it shows its titles over the blue box and
// nothing else, for its full time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/SpriteFont.h"
#include "presentation/DataSegment.h"

class Outlook9209 : public DataSegment
{
public:
    static constexpr glm::vec2 FirstLinePosition{70.0f, 128.0f};
    static constexpr glm::vec2 LineStep{0.0f, 40.0f};
    // The period text is centred in this many columns.
    static constexpr size_t PeriodColumns = 32;

    Outlook9209();

    // Builds the text lines from the home city's outlook (the current month
    // and "Normal" twice in preview mode).
    void Init(Quorin::RenderManager& renderer, bool preview) override;
    // The titles, then every text line, blank ones included.
    void RenderText(Quorin::RenderManager& renderer) override;
    // The layers, line and clock, then the text over them.
    void Draw(Quorin::RenderManager& renderer, const double& t) override;
    std::string GetName() override { return "Outlook 9/92"; }
    std::shared_ptr<Segment> CreateNewDerived() override;
    // The lower display line's data sets and the home city's outlook.
    void CollectData(DataSetCollection& data) override;

    // ---- the text, without a window ----
    // "JAN" ... "DEC" (with "JUNE", "JULY", "SEPT"); empty outside 1 to 12.
    static const std::string& MonthAbbreviation(uint8_t month);
    // "MID-JAN TO MID-FEB" when the second month is set, else the first
    // month's full name in upper case ("BAD MONTH" outside 1 to 12).
    static std::string PeriodText(uint8_t firstMonth, uint8_t secondMonth);
    // "Normal", "Above normal", "Below normal" for the categories 1 to 3;
    // empty for any other (no outlook area holds the city).
    static const std::string& CategoryText(int32_t category);
    // The six lines of the screen.
    static std::vector<std::string> BuildLines(const std::string& period, const std::string& temperature,
                                               const std::string& precipitation);

    // "tarnixa" after Init.
    Quorin::SpriteFont m_textFont;
    // Rebuilt at every Init.
    std::vector<std::string> m_lines;
};
