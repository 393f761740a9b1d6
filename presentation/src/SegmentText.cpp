// Segment: the text pass of a showing. All static text of the segment shown
// goes once into the shared 640x480 TextTexture, which every frame paints as
// one quad over the layers. The pass uses the render manager's only
// framebuffer, so it must end before the frame target's pass begins.
#include "engine/RenderManager.h"
#include "engine/SpriteBatch.h"
#include "engine/SpriteFont.h"
#include "presentation/Segment.h"

namespace
{

constexpr int TextTextureWidth = 640;
constexpr int TextTextureHeight = 480;
constexpr RGBAColor Transparent{0, 0, 0, 0};

} // namespace

void Segment::DrawText(const std::string& text, Quorin::SpriteFont& font, Quorin::RenderManager& renderer,
                       const glm::vec2& position, const float& spacing, const RGBAColor& color,
                       bool titleShadow)
{
    if (m_hidden || m_textDone)
        return;
    if (TextTexture.m_id == 0)
        TextTexture.InitEmpty(glm::ivec2(TextTextureWidth, TextTextureHeight), false);
    if (!m_textBegun)
    {
        const glm::vec4 whole(0.0f, 0.0f, static_cast<float>(TextTextureWidth),
                              static_cast<float>(TextTextureHeight));
        renderer.BeginFrameBuffer(whole, TextTexture, nullptr, Transparent);
        m_textBegun = true;
    }
    font.DrawStringAlpha(*renderer.m_currentBatch, text, position, spacing, color, 1.0f, titleShadow, false);
}

void Segment::RenderText(Quorin::RenderManager& renderer)
{
    if (m_hidden)
        return;
    // Both lines even when empty, so that the pass (and the clearing of the
    // shared texture) always begins in the first frame of a showing.
    for (size_t line = 0; line < 2; ++line)
    {
        if (m_titleFont[line])
            DrawText(m_title[line], *m_titleFont[line], renderer, m_titlePos[line], m_titleSpacing[line],
                     m_titleColor[line], m_titleShadow);
    }
}

void Segment::EndRenderText(Quorin::RenderManager& renderer)
{
    if (m_hidden || m_textDone)
        return;
    m_textDone = true;
    // A screen whose RenderText drew nothing (its fonts were never set) has
    // no pass to end, and the texture keeps what it held.
    if (m_textBegun)
    {
        TextCover = renderer.m_currentBatch->GetDrawnBounds();
        renderer.EndFrameBuffer();
    }
    m_textBegun = false;
}

void Segment::DeleteTextTexture()
{
    TextTexture.Delete();
    TextCover = glm::vec4(0.0f);
}

void Segment::DrawTextTexture(Quorin::SpriteBatch& batch)
{
    if (TextTexture.m_id == 0)
        return;
    const glm::vec2 corner(TextCover.x, TextCover.y);
    batch.DrawTextureRegion(TextCover, TextTexture, RGBAColor(255, 255, 255, 255), corner, 0.0f, 1.0f);
}
