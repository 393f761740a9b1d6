// Test helper: where a regional city's icon really inks on the screen. The
// name's and the temperature's drawn letters (their shadows included) are
// drawn alone, as the icon draws them, into a clear target; the picture's
// box holds the opaque pixels of every frame of its strip, where the sprite
// puts it. Boxes are whole screen pixels, the right and bottom edges
// exclusive.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/GLTexture.h"
#include "engine/RenderManager.h"
#include "segments/RegionalWeatherIcon.h"
#include "support/ArchivePicture.h"
#include "support/Shot.h"

namespace SegmentsTest
{

struct InkBox
{
    const char* part = "";
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    void Add(int x, int y)
    {
        if (Empty())
        {
            x0 = x;
            y0 = y;
            x1 = x + 1;
            y1 = y + 1;
            return;
        }
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x + 1);
        y1 = std::max(y1, y + 1);
    }
};

// Two boxes with at least one clear pixel between them; an empty box keeps
// apart from everything.
inline bool InksApart(const InkBox& a, const InkBox& b)
{
    if (a.Empty() || b.Empty())
        return true;
    return a.x1 < b.x0 || b.x1 < a.x0 || a.y1 < b.y0 || b.y1 < a.y0;
}

// The box of the pixels that one text of the icon covers, drawn alone with
// the icon's font, spacing and shadow at its laid-out place on a 640 x 480
// screen.
inline InkBox TextInk(Quorin::RenderManager& renderer, Quorin::SpriteFont& font, const std::string& text,
                      const glm::vec2& position, float spacing, const RGBAColor& color, const char* part)
{
    Quorin::GLTexture target;
    target.InitEmpty(glm::ivec2(640, 480), false);
    renderer.BeginFrameBuffer(glm::vec4(0, 0, 640, 480), target, nullptr, RGBAColor(0, 0, 0, 0));
    font.DrawString(*renderer.m_currentBatch, text, position, spacing, color, false, true,
                    RegionalWeatherIcon::TextShadowColor);
    renderer.EndFrameBuffer();
    std::vector<uint8_t> pixels = target.ReadPixels();
    Quorin::FlipRows(pixels, 640, 480);
    InkBox box;
    box.part = part;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (pixels[(size_t(y) * 640 + x) * 4 + 3] != 0)
                box.Add(x, y);
    return box;
}

// The three inked parts of a placed icon: name, temperature and picture.
inline std::vector<InkBox> IconInk(Quorin::RenderManager& renderer, const RegionalWeatherIcon& placed)
{
    RegionalWeatherIcon& icon = const_cast<RegionalWeatherIcon&>(placed);
    std::vector<InkBox> boxes;
    boxes.push_back(TextInk(renderer, icon.m_cityFont, icon.m_cityText, icon.m_cityTextPosition,
                            RegionalWeatherIcon::CitySpacing, RegionalWeatherIcon::CityColor, "name"));
    boxes.push_back(TextInk(renderer, icon.m_temperatureFont, icon.m_temperatureText,
                            icon.m_temperatureTextPosition, RegionalWeatherIcon::TemperatureDrawSpacing,
                            RegionalWeatherIcon::TemperatureColor, "temperature"));
    InkBox picture;
    picture.part = "picture";
    if (!icon.m_picture.empty() && !icon.m_sheets.empty())
    {
        const EngineTest::Shot strip = EngineTest::ArchivePicture(icon.m_picture);
        const glm::vec2 size = icon.GetSize();
        const int frameWidth = static_cast<int>(size.x);
        const glm::ivec2 at(icon.m_position + icon.m_drawOffset);
        for (int y = 0; y < strip.height; ++y)
            for (int x = 0; x < strip.width; ++x)
                if (strip.At(x, y).a != 0)
                    picture.Add(at.x + x % frameWidth, at.y + y);
    }
    boxes.push_back(picture);
    return boxes;
}

} // namespace SegmentsTest
