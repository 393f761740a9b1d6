// Outlook9209: the 30-day outlook's period and its two categories.
#include "segments/Outlook9209.h"

#include <array>

#include "engine/RenderManager.h"
#include "engine/SpriteBatch.h"
#include "foundation/DataManager.h"
#include "foundation/DateTime.h"
#include "foundation/Text.h"
#include "locations/ConfigData.h"
#include "presentation/LocaleClock.h"

namespace
{

// Copied into the first title slot and the base's duration by the constructor; the second title,
// passed empty there, gets no position or spacing here.
constexpr glm::vec2 TitlePosition{167.0f, 37.0f};
constexpr float TitleSpacing = -0.96f;
constexpr double ScreenDuration = 9.0;
constexpr RGBAColor LineColor = DefaultTextColor;

// Takes the text by value, so ToUpper changes only this copy and the caller's string stays as it
// was.
std::string UpperCase(std::string text)
{
    ToUpper(text);
    return text;
}

} // namespace

Outlook9209::Outlook9209() : DataSegment("Outlook", std::string())
{
    m_titlePos[0] = TitlePosition;
    m_titleSpacing[0] = TitleSpacing;
    m_duration = ScreenDuration;
    AddNarrationChoices("OL");
}

const std::string& Outlook9209::MonthAbbreviation(uint8_t month)
{
    static const std::array<std::string, 13> abbreviations{
        "", "JAN", "FEB", "MAR", "APR", "MAY", "JUNE", "JULY", "AUG", "SEPT", "OCT", "NOV", "DEC"};
    // Slot 0 is the empty text, so a month of 0 or above 12 yields "" instead of reading past the
    // table.
    return month < abbreviations.size() ? abbreviations[month] : abbreviations[0];
}

std::string Outlook9209::PeriodText(uint8_t firstMonth, uint8_t secondMonth)
{
    // A nonzero second month means a span: first 6 and second 7 give "MID-JUNE TO MID-JULY"; with
    // a second month of 0 only the first month's full name shows, upper-cased.
    if (secondMonth != 0)
        return "MID-" + MonthAbbreviation(firstMonth) + " TO MID-" + MonthAbbreviation(secondMonth);
    return UpperCase(DateTime::LookupMonthName(firstMonth));
}

const std::string& Outlook9209::CategoryText(int32_t category)
{
    static const std::array<std::string, 4> texts{"", "Normal", "Above normal", "Below normal"};
    // Only 1 to 3 name a category; 0, negatives and anything above 3 give the empty text, so the
    // line ends after its label.
    return category >= 1 && category <= 3 ? texts[static_cast<size_t>(category)] : texts[0];
}

std::vector<std::string> Outlook9209::BuildLines(const std::string& period, const std::string& temperature,
                                                 const std::string& precipitation)
{
    // Half the spare columns lead the period to centre it: if PeriodColumns exceeds the length by
    // 7, the margin is 3 (the odd column is dropped); a period at or over PeriodColumns gets no
    // margin.
    const size_t margin = period.size() < PeriodColumns ? (PeriodColumns - period.size()) / 2 : 0;
    return {
        "        30 Day Outlook",
        PadLeft(period, period.size() + margin, ' '),
        "",
        "Temperatures:  " + temperature,
        "",
        "Precipitation: " + precipitation,
    };
}

void Outlook9209::Init(Quorin::RenderManager& renderer, bool preview)
{
    static const std::string fontName = "tarnixa";
    DataSegment::Init(renderer, preview);
    m_textFont.Init(DataManager::GetFont(fontName), renderer);
    // Cleared first, so a re-init that stops on bad data shows no lines instead of an earlier
    // showing's.
    m_lines.clear();

    if (preview)
    {
        const std::string& normal = CategoryText(OutlookData::EqualChances);
        // This month by the locale's clock, the one the screen's clock shows.
        m_lines = BuildLines(UpperCase(LocaleNow().GetMonthName()), normal, normal);
        return;
    }

    const OutlookData& outlook = Config->m_home.m_outlook;
    // With bad data m_lines stays empty and RenderText draws nothing.
    if (outlook.m_badData)
        return;
    const auto [first, second] = outlook.GetTemperatureMonths();
    // Both start at 0, which CategoryText maps to the empty text.
    int32_t temperature = 0;
    int32_t precipitation = 0;
    outlook.GetOutlookAt(Config->m_home.m_longLat, temperature, precipitation);
    m_lines = BuildLines(PeriodText(first, second), CategoryText(temperature), CategoryText(precipitation));
}

void Outlook9209::RenderText(Quorin::RenderManager& renderer)
{
    Segment::RenderText(renderer);
    // Once the base marks the text done, the lines are not drawn again.
    if (m_textDone)
        return;
    glm::vec2 position = FirstLinePosition;
    for (const std::string& line : m_lines)
    {
        DrawText(line, m_textFont, renderer, position, DataTextSpacing, LineColor, false);
        // Each line sits one LineStep below the one before, starting from FirstLinePosition.
        position += LineStep;
    }
}

void Outlook9209::Draw(Quorin::RenderManager& renderer, const double& t)
{
    LDLSegment::Draw(renderer, t);
    // An id of 0 means no text texture exists yet, so there is nothing to draw.
    if (TextTexture.m_id != 0)
        DrawTextTexture(*renderer.m_currentBatch);
}

std::shared_ptr<Segment> Outlook9209::CreateNewDerived()
{
    return std::make_shared<Outlook9209>();
}

void Outlook9209::CollectData(DataSetCollection& data)
{
    LDLSegment::CollectData(data);
    // Adds the outlook data set to the base's sets only when a configuration is loaded.
    if (Config != nullptr)
        data.insert(&Config->m_home.m_outlook);
}
