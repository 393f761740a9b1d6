// Placing and drawing a screen's table of texts.
#include "segments/ScreenText.h"

#include "engine/SpriteFont.h"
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

void DrawScreenTexts(Segment& segment, Quorin::RenderManager& renderer, const std::vector<ScreenText>& table)
{
    for (const ScreenText& item : table)
    {
        if (item.text.empty() || item.font == nullptr)
            continue;
        segment.DrawText(item.text, *item.font, renderer, TextOrigin(item), item.spacing, item.color, false);
    }
}
