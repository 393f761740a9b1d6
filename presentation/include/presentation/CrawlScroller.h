// A horizontal text crawl: one long text moving right to left at a constant
// velocity (the ad crawl of the lower display line, the warning crawl).
// Instead of laying out the whole text every frame it cuts the text into
// chunks of 40 characters and keeps a ring of three textures, each holding
// one pre-rendered chunk; a texture is rendered again only when its chunk
// has left the screen and it is reused for a later chunk. When every chunk
// has passed, the crawl starts over from its start position.
//
// Invariant: ring slot (ring index + i) mod 3 holds chunk (first chunk + i),
// for i = 0, 1, 2, once rendered. Main thread only (GL textures).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/GLTexture.h"
#include "foundation/Color.h"

namespace Quorin
{
class RenderManager;
class SpriteBatch;
class SpriteFont;
}

class CrawlScroller
{
public:
    static constexpr size_t ChunkLength = 40;
    static constexpr size_t RingSize = 3;
    // The width of the chunk textures, or more for a chunk that is wider.
    static constexpr float TextureWidth = 700.0f;
    // The first chunk starts this far right of the start position, and a
    // chunk is recycled once its left edge is this far left of 0 (or its
    // width, for a chunk that is wider).
    static constexpr float EntryDistance = 650.0f;

    CrawlScroller() = default;
    ~CrawlScroller() = default;
    CrawlScroller(const CrawlScroller&) = delete;
    CrawlScroller& operator=(const CrawlScroller&) = delete;

    // Cuts the text into chunks, measures their offsets and replaces the ring
    // by three new chunk textures (none for an empty text), all marked for
    // rendering; their GPU storage is made by the first PreRender.
    void Init(const std::string& text, Quorin::SpriteFont& font, const glm::vec2& velocity, float spacing,
              const RGBAColor& color, const glm::vec2& start);
    // position += velocity x dt.
    void Update(double dt);
    // Restarts after the last chunk and recycles at most one passed chunk,
    // for the moment t after the last tick (the first half of PreRender).
    void Recycle(const double& t);
    // Recycle, then renders every marked ring texture, in the given colours
    // or the scroller's own (shadow (20,20,20,255)). Nothing without chunks.
    void PreRender(Quorin::RenderManager& renderer, const double& t,
                   const std::optional<RGBAColor>& color = std::nullopt,
                   const std::optional<RGBAColor>& shadowColor = std::nullopt);
    // The chunks on screen at position + velocity x t.
    void Draw(Quorin::SpriteBatch& batch, double t);
    // First chunk 0, position back at the start, every ring texture marked.
    void Restart();
    // Ring index 0, then Restart.
    void Reset();
    void MarkAllForRendering();
    // Deletes the three textures and leaves the slots empty.
    void ReleaseTextures();

    bool HasChunks() const { return !m_chunks.empty(); }
    size_t GetChunkCount() const { return m_chunks.size(); }

    std::array<std::unique_ptr<Quorin::GLTexture>, RingSize> m_ring;
    std::vector<std::string> m_chunks;
    std::vector<glm::vec2> m_offsets;
    // The measured width of each chunk.
    std::vector<float> m_widths;
    Quorin::SpriteFont* m_font = nullptr;
    glm::vec2 m_position{0.0f, 0.0f};
    glm::vec2 m_start{0.0f, 0.0f};
    glm::vec2 m_velocity{0.0f, 0.0f};
    glm::vec2 m_textureSize{TextureWidth, 1.0f};
    RGBAColor m_color;
    uint32_t m_firstChunk = 0;
    uint32_t m_ringIndex = 0;
    float m_spacing = 0.0f;

private:
    void RenderChunk(Quorin::RenderManager& renderer, Quorin::GLTexture& texture, const std::string& chunk,
                     const RGBAColor& color, const RGBAColor& shadowColor);
};
