// Placing and drawing a screen's table of texts.
#include "segments/ScreenText.h"

#include "engine/SpriteFont.h"
#include "foundation/Utf8.h"
#include "presentation/Segment.h"

glm::vec2 TextOrigin(const ScreenText& item)
{
    if (item.font == nullptr)
        return item.position;
    switch (item.align)
    {
    case TextAlign::Right:
        return {item.position.x - item.font->GetStringWidth(item.text, item.spacing), item.position.y};
    case TextAlign::Centre:
        return {item.position.x - item.font->GetHalfStringWidth(item.text, item.spacing), item.position.y};
    case TextAlign::Left:
        break;
    }
    return item.position;
}

std::string FitToWidth(const Quorin::SpriteFont& font, const std::string& text, float spacing, float width)
{
    // The width up to a character is the pen before it plus that one
    // without its trailing spacing; prefix widths only grow, so the scan
    // stops at the first one that does not fit. A character of several
    // bytes, or drawn as several ("..." for an ellipsis), goes whole or not
    // at all.
    glm::vec2 pen(0.0f);
    float carry = spacing;
    size_t fits = 0;
    for (size_t end = 0; end < text.size();)
    {
        const Utf8Drawn character = Utf8DrawnAt(text, end);
        end += character.length;
        if (!character.glyphs.empty())
        {
            glm::vec2 probe = pen;
            float probeCarry = carry;
            font.PlaceCharacter(character, probe, nullptr, probeCarry, spacing, true);
            if (probe.x > width)
                break;
            font.PlaceCharacter(character, pen, nullptr, carry, spacing, false);
        }
        fits = end;
    }
    return text.substr(0, fits);
}

std::string FitWordsToWidth(const Quorin::SpriteFont& font, const std::string& text, float spacing, float width)
{
    std::string fitted = FitToWidth(font, text, spacing, width);
    if (fitted.size() == text.size() || text[fitted.size()] == ' ')
        return fitted;
    const size_t space = fitted.find_last_of(' ');
    if (space == std::string::npos)
        return fitted;
    fitted.resize(space);
    TrimRight(fitted, " ");
    return fitted;
}

void DrawScreenTexts(Segment& segment, Quorin::RenderManager& renderer, const std::vector<ScreenText>& table)
{
    for (const ScreenText& item : table)
    {
        if (item.text.empty() || item.font == nullptr)
            continue;
        segment.DrawText(item.text, *item.font, renderer, TextOrigin(item), item.spacing, item.color, false);
    }
}
