// Test helpers of the text screens (local update, local forecast, almanac,
// outlook): the build's Data.000 opened once per process with its time-zone
// rules, the archive's fonts for measuring and wrapping without a window,
// and National Weather Service products written as the feeds receive them.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/SpriteFont.h"
#include "feeds/NowcastData.h"
#include "feeds/ZoneForecastData.h"
#include "foundation/DataManager.h"
#include "foundation/DateTime.h"

namespace TextScreenTest
{

// The build's Data.000 and its time-zone rules, opened at the first call;
// "" when open, else the error text.
inline const std::string& OpenArchive()
{
    static const std::string error = [] {
        const std::string opened = DataManager::Open(std::string(ZEPHRA_RUNTIME_DIR) + "/");
        if (opened.empty())
            SetTZDBStreamProvider(&DataManager::GetDBStream);
        return opened;
    }();
    return error;
}

// The glyphs of an archive font, enough to measure and wrap.
inline void LoadArchiveGlyphs(Quorin::SpriteFont& font, const std::string& name = "tarnixa")
{
    font.LoadGlyphs(DataManager::GetFont(name));
}

// One word per line: words too wide to share a line of the 508-pixel text
// box with another, "L01XXX..." to "Lnn...", so that a text of n of them
// wraps to exactly n lines whose order can be read back.
inline std::string LineWord(size_t n, const std::string& prefix = "L")
{
    std::string number = std::to_string(n);
    if (number.size() < 2)
        number.insert(0, "0");
    return prefix + number + std::string(14, 'X');
}

inline std::string Lines(size_t count, const std::string& prefix = "L", size_t first = 1)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += (i == 0 ? "" : " ") + LineWord(first + i, prefix);
    return text;
}

// The lines without the blank that wrapping leaves after a line's last word.
inline Quorin::SpriteFont::Page TrimmedLines(Quorin::SpriteFont::Page lines)
{
    for (std::string& line : lines)
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
    return lines;
}

inline Quorin::SpriteFont::Pages TrimmedPages(Quorin::SpriteFont::Pages pages)
{
    for (Quorin::SpriteFont::Page& page : pages)
        page = TrimmedLines(std::move(page));
    return pages;
}

// The lines joined by single blanks: the text they were wrapped from.
inline std::string Rejoined(const Quorin::SpriteFont::Page& lines)
{
    std::string text;
    for (const std::string& line : TrimmedLines(lines))
        text += (text.empty() ? "" : " ") + line;
    return text;
}

// "Expires:" stamp a year ahead (products carry it in UTC).
inline std::string ExpiresNextYear()
{
    const DateTime next(DateTime::NowUTC().timePoint + std::chrono::hours(24 * 365));
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "Expires:%04d%02d%02d%02d%02d;;123456\n", next.year, next.month, next.day,
                  next.hour, next.minute);
    return stamp;
}

// A nowcast product with the headlines (each between three dots) and the
// text, read as a download would be.
inline void ReadNowcast(NowcastData& nowcast, const std::vector<std::string>& headlines, const std::string& text)
{
    std::string product = ExpiresNextYear() + "FPUS71 KDMX 011400\nNOWDMX\n\nShort Term Forecast\n\n.NOW...\n";
    for (const std::string& headline : headlines)
        product += "..." + headline + "...\n";
    product += text + "\n\n$$\n";
    ASSERT_TRUE(nowcast.ReadProduct(product)) << nowcast.m_errorText;
    ASSERT_FALSE(nowcast.IsExpired());
}

// A zone forecast product with the headlines and the periods (header, text).
inline void ReadZoneForecast(ZoneForecastData& forecast, const std::vector<std::string>& headlines,
                             const std::vector<std::pair<std::string, std::string>>& periods)
{
    std::string product = ExpiresNextYear() + "FPUS53 KDMX 012013\nZFPDMX\n\nZone Forecast Product for Iowa\n\n"
                                              "IAZ060-020900-\nPolk-\n\n";
    for (const std::string& headline : headlines)
        product += "..." + headline + "...\n";
    product += "\n";
    for (const auto& [header, text] : periods)
        product += "." + header + "..." + text + "\n";
    product += "\n$$\n";
    ASSERT_TRUE(forecast.ReadProduct(product)) << forecast.m_errorText;
    ASSERT_FALSE(forecast.IsBadData());
}

} // namespace TextScreenTest
