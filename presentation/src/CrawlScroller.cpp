// The crawl scroller: chunking, the ring of chunk textures, moving and drawing.
#include "presentation/CrawlScroller.h"

#include <algorithm>

#include <glm/common.hpp>

#include "engine/FrameChange.h"
#include "engine/RenderManager.h"
#include "engine/SpriteBatch.h"
#include "engine/SpriteFont.h"
#include "foundation/Utf8.h"
#include "presentation/Segment.h"

namespace
{

constexpr RGBAColor Transparent{0, 0, 0, 0};
constexpr RGBAColor Opaque{255, 255, 255, 255};
// Room beside the widest chunk and under the tallest glyph for the outline
// and the shadow.
constexpr float TextureMargin = 10.0f;

} // namespace

void CrawlScroller::Init(const std::string& text, Quorin::SpriteFont& font, const glm::vec2& velocity,
                         float spacing, const RGBAColor& color, const glm::vec2& start)
{
    Reset();
    m_font = &font;
    m_position = m_start = start;
    m_velocity = velocity;
    m_spacing = spacing;
    m_color = color;

    m_chunks.clear();
    m_offsets.clear();
    m_widths.clear();
    for (size_t at = 0; at < text.size();)
    {
        // A chunk ends between characters: a character of several bytes
        // cut in two would be drawn as the blanks of its bytes.
        const size_t length = Utf8CutLength(text, at, ChunkLength);
        m_chunks.push_back(text.substr(at, length));
        at += length;
    }

    for (std::unique_ptr<Quorin::GLTexture>& texture : m_ring)
        texture.reset();
    if (m_chunks.empty())
        return;

    // Every chunk must fit the ring's textures. A byte the font has no glyph
    // for is wider than a letter and has no height, so neither the first
    // chunk's height nor a width made for letters will do.
    glm::vec2 largest(0.0f);
    m_offsets.emplace_back(EntryDistance, 0.0f);
    for (size_t k = 0; k < m_chunks.size(); ++k)
    {
        const glm::vec2 size = font.MeasureString(m_chunks[k], spacing);
        largest = glm::max(largest, size);
        m_widths.push_back(size.x);
        if (k + 1 < m_chunks.size())
            m_offsets.push_back(m_offsets.back() + glm::vec2(size.x, 0.0f));
    }
    m_textureSize = glm::vec2(std::max(TextureWidth, largest.x + TextureMargin), largest.y + TextureMargin);

    // The GPU storage is made when a chunk is first rendered into it, so
    // that a crawl can be set up and moved without a window.
    for (std::unique_ptr<Quorin::GLTexture>& texture : m_ring)
    {
        texture = std::make_unique<Quorin::GLTexture>();
        texture->m_needsRendering = true;
    }
}

void CrawlScroller::Update(double dt)
{
    m_position += m_velocity * static_cast<float>(dt);
}

void CrawlScroller::Recycle(const double& t)
{
    const uint32_t n = static_cast<uint32_t>(m_chunks.size());
    if (n == 0)
        return;
    float x = m_position.x + m_velocity.x * static_cast<float>(t);
    if (m_firstChunk == n)
    {
        Restart();
        // Where the new pass is drawn: after a stall the last chunk may be far
        // past the threshold, and reckoning that distance into the start would
        // take the first chunk for passed before it ever showed.
        x = m_position.x + m_velocity.x * static_cast<float>(t);
    }
    // A chunk wider than the entry distance has not yet passed when its
    // left edge has: it would vanish from the screen with a part still on it.
    if (x + m_offsets[m_firstChunk].x < -std::max(EntryDistance, m_widths[m_firstChunk]))
    {
        ++m_firstChunk;
        if (m_ring[m_ringIndex])
            m_ring[m_ringIndex]->m_needsRendering = true;
        m_ringIndex = (m_ringIndex + 1) % RingSize;
    }
}

void CrawlScroller::PreRender(Quorin::RenderManager& renderer, const double& t,
                              const std::optional<RGBAColor>& color,
                              const std::optional<RGBAColor>& shadowColor)
{
    // The warning crawl may be asked to draw before it has a text.
    const uint32_t n = static_cast<uint32_t>(m_chunks.size());
    if (n == 0)
        return;
    Recycle(t);
    for (uint32_t i = 0; i < RingSize; ++i)
    {
        Quorin::GLTexture* texture = m_ring[(i + m_ringIndex) % RingSize].get();
        if (texture == nullptr || !texture->m_needsRendering)
            continue;
        RenderChunk(renderer, *texture, m_chunks[(i + m_firstChunk) % n], color.value_or(m_color),
                    shadowColor.value_or(Segment::ShadowColor));
        texture->m_needsRendering = false;
    }
}

void CrawlScroller::RenderChunk(Quorin::RenderManager& renderer, Quorin::GLTexture& texture,
                                const std::string& chunk, const RGBAColor& color, const RGBAColor& shadowColor)
{
    if (texture.m_id == 0)
        texture.InitEmpty(glm::ivec2(static_cast<int>(m_textureSize.x), static_cast<int>(m_textureSize.y)),
                          false);
    renderer.BeginFrameBuffer(glm::vec4(0.0f, 0.0f, m_textureSize.x, static_cast<float>(texture.m_height)),
                              texture, nullptr, Transparent);
    m_font->DrawString(*renderer.m_currentBatch, chunk, glm::vec2(0.0f, 0.0f), m_spacing, color, false, false,
                       shadowColor);
    renderer.EndFrameBuffer();
}

void CrawlScroller::Draw(Quorin::SpriteBatch& batch, double t)
{
    const glm::vec2 at = m_position + m_velocity * static_cast<float>(t);
    if (m_velocity != glm::vec2(0.0f, 0.0f))
        Quorin::FrameChange::StillUntil(t);
    for (uint32_t i = 0; i < RingSize && m_firstChunk + i < m_chunks.size(); ++i)
    {
        const Quorin::GLTexture* texture = m_ring[(i + m_ringIndex) % RingSize].get();
        // A texture never rendered has no storage; drawing it would paint
        // the batch's white texture.
        if (texture != nullptr && texture->m_id != 0)
            batch.DrawTexture(*texture, Opaque, at + m_offsets[m_firstChunk + i], 0.0f, 1.0f);
    }
}

void CrawlScroller::Restart()
{
    m_firstChunk = 0;
    m_position = m_start;
    MarkAllForRendering();
}

void CrawlScroller::Reset()
{
    m_ringIndex = 0;
    Restart();
}

void CrawlScroller::MarkAllForRendering()
{
    for (std::unique_ptr<Quorin::GLTexture>& texture : m_ring)
        if (texture)
            texture->m_needsRendering = true;
}

void CrawlScroller::ReleaseTextures()
{
    for (std::unique_ptr<Quorin::GLTexture>& texture : m_ring)
        texture.reset();
}
