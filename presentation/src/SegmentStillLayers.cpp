// Segment: the still layers at the front of a segment's list (the title
// area's gradient, box and banner, the strip's dividers and background, the
// blue box, ...) drawn once into one texture, which each frame paints as one
// quad. Under a software renderer every layer is a pass over its pixels, and
// these together cover the screen two and a half times over.
//
// A frame's quads of those layers decide: the texture is drawn when they are
// the same as in the frame before (layers that move or fade are drawn as
// they are, frame by frame) and kept while they stay the same. The texture
// uses the render manager's only framebuffer, so it is drawn before the
// frame's pass begins.
#include <algorithm>
#include <vector>

#include "engine/GLTexture.h"
#include "engine/RenderManager.h"
#include "engine/SpriteBatch.h"
#include "presentation/Segment.h"

Quorin::GLTexture Segment::StillLayers;

namespace
{

constexpr int StillLayersWidth = 640;
constexpr int StillLayersHeight = 480;
constexpr RGBAColor Transparent{0, 0, 0, 0};

bool SameVertex(const Quorin::Vertex& a, const Quorin::Vertex& b)
{
    return a.x == b.x && a.y == b.y && a.color == b.color && a.u == b.u && a.v == b.v;
}

bool SameQuad(const Quorin::Glyph& a, const Quorin::Glyph& b)
{
    return a.texture == b.texture && SameVertex(a.topLeft, b.topLeft) && SameVertex(a.bottomLeft, b.bottomLeft) &&
           SameVertex(a.topRight, b.topRight) && SameVertex(a.bottomRight, b.bottomRight);
}

bool SameQuads(const std::vector<Quorin::Glyph>& a, const std::vector<Quorin::Glyph>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameQuad);
}

// Drawn over the window, a texel that is partly clear blends with what lies
// under it a second time: the layers blended into the texture already did.
// Only texels that are opaque or clear show what the layers would show.
enum class Coverage
{
    Opaque,
    OpaqueOrClear,
    Partial,
};

struct StillState
{
    // Whose layers StillLayers holds, and their quads; null when it holds none.
    const Segment* owner = nullptr;
    std::vector<Quorin::Glyph> drawn;
    // How StillLayers' texels cover what lies under them.
    Coverage coverage = Coverage::Partial;
    // The front still layers' quads in the frame before.
    const Segment* seenOwner = nullptr;
    std::vector<Quorin::Glyph> seen;
};

StillState& State()
{
    static StillState state;
    return state;
}

// Collects quads only: it is never given OpenGL objects.
Quorin::SpriteBatch& QuadCollector()
{
    static Quorin::SpriteBatch batch;
    return batch;
}

// Whether the texture's texels are all opaque, all opaque or clear, or
// some partly clear.
Coverage CoverageOf(const Quorin::GLTexture& texture)
{
    const std::vector<uint8_t> pixels = texture.ReadPixels();
    Coverage coverage = Coverage::Opaque;
    for (size_t i = 3; i < pixels.size(); i += 4)
    {
        if (pixels[i] == 0)
            coverage = Coverage::OpaqueOrClear;
        else if (pixels[i] != 255)
            return Coverage::Partial;
    }
    return coverage;
}

} // namespace

void Segment::PreRenderStillLayers(Quorin::RenderManager& renderer)
{
    m_stillLayerCount = 0;
    size_t count = 0;
    for (const Quorin::Drawable* layer : m_layers)
    {
        if (!layer->IsStill())
            break;
        ++count;
    }
    if (count == 0)
        return;

    const glm::vec2 noOffset(0.0f, 0.0f);
    Quorin::SpriteBatch& collector = QuadCollector();
    collector.SetTargetSize(StillLayersWidth, StillLayersHeight);
    collector.Begin();
    auto layer = m_layers.begin();
    for (size_t i = 0; i < count; ++i, ++layer)
        (*layer)->Draw(collector, 0.0, noOffset);
    collector.End();
    collector.RenderBatches();
    std::vector<Quorin::Glyph> quads;
    quads.reserve(collector.GetGlyphCount());
    for (size_t i = 0; i < collector.GetGlyphCount(); ++i)
        quads.push_back(collector.GetGlyph(i));

    StillState& state = State();
    if (state.owner == this && SameQuads(state.drawn, quads))
    {
        m_stillLayerCount = count;
        return;
    }
    // Drawn into the texture only once they have stayed for a frame: layers
    // that move would cost a second pass in every frame.
    const bool steady = state.seenOwner == this && SameQuads(state.seen, quads);
    state.seenOwner = this;
    state.seen = quads;
    if (!steady)
        return;

    if (StillLayers.m_id == 0)
        StillLayers.InitEmpty(glm::ivec2(StillLayersWidth, StillLayersHeight), false);
    const glm::vec4 whole(0.0f, 0.0f, static_cast<float>(StillLayersWidth), static_cast<float>(StillLayersHeight));
    renderer.BeginFrameBuffer(whole, StillLayers, nullptr, Transparent);
    layer = m_layers.begin();
    for (size_t i = 0; i < count; ++i, ++layer)
        (*layer)->Draw(*renderer.m_currentBatch, 0.0, noOffset);
    renderer.EndFrameBuffer();
    state.owner = this;
    state.drawn = std::move(quads);
    state.coverage = CoverageOf(StillLayers);
    m_stillLayerCount = count;
}

bool Segment::DrawStillLayers(Quorin::SpriteBatch& batch) const
{
    const StillState& state = State();
    if (state.owner != this || StillLayers.m_id == 0 || state.coverage == Coverage::Partial)
        return false;
    batch.DrawTextureAtOrigin(StillLayers);
    if (state.coverage == Coverage::Opaque)
        batch.SetOpaqueTexture(StillLayers.m_id);
    return true;
}

void Segment::ForgetStillLayers() const
{
    StillState& state = State();
    if (state.owner == this)
    {
        state.owner = nullptr;
        state.drawn.clear();
    }
    if (state.seenOwner == this)
    {
        state.seenOwner = nullptr;
        state.seen.clear();
    }
}

void Segment::DeleteStillLayers()
{
    StillLayers.Delete();
    StillState& state = State();
    state.owner = nullptr;
    state.drawn.clear();
    state.seenOwner = nullptr;
    state.seen.clear();
}
