// Collects textured quads ("glyphs") of one drawing pass and draws them with
// one indexed draw call per run of glyphs that share a texture (glyphs that
// share no pixel with those between are gathered into one run).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "foundation/Color.h"
#include "engine/GLTexture.h"

namespace Quorin
{

#pragma pack(push, 1)
// The vertex buffer's record: position in target pixels from the bottom left,
// colour, texture coordinates (v = 1 is the top row of a picture).
struct Vertex
{
    float x = 0.0f;
    float y = 0.0f;
    RGBAColor color;
    float u = 0.0f;
    float v = 0.0f;
};
#pragma pack(pop)
static_assert(sizeof(Vertex) == 20, "Vertex must be 20 bytes");

// One quad; vertices top-left, bottom-left, top-right, bottom-right.
struct Glyph
{
    uint32_t texture = 0;
    float depth = 0.0f;
    Vertex topLeft;
    Vertex bottomLeft;
    Vertex topRight;
    Vertex bottomRight;
};

// One draw call.
struct RenderBatch
{
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    uint32_t texture = 0;
};

enum class SpriteSortMode : int
{
    None = 0,
    DepthAscending = 1,
    DepthDescending = 2,
    Texture = 3,
};

enum class SpriteBatchState : int
{
    Done = 0,
    Begin = 1,
    End = 2,
};

// Most glyphs of one upload (4 vertices each, numbered by 16-bit indices); a
// pass that draws more is drawn in parts of this size.
constexpr size_t MaxGlyphsPerBatch = 16382;

// Pure part of SpriteBatch::End: writes the vertices and indices of the
// first n glyphs of order into vertices/indices (which must hold 4n and 6n
// entries) and the draw calls into batches (reusing its entries, appending
// when needed). Returns the number of batches in use.
size_t BuildRenderBatches(const std::vector<Glyph*>& order, size_t n, std::vector<Vertex>& vertices,
                          std::vector<uint16_t>& indices, std::vector<RenderBatch>& batches);

// Storage GatherTextureRuns reuses from one pass to the next.
struct TextureRuns
{
    struct Run
    {
        uint32_t texture = 0;
        glm::vec4 box{0.0f};
        std::vector<glm::vec4> extents;
        size_t count = 0;
    };
    std::vector<Run> runs;
    std::vector<uint32_t> runOf;
    std::vector<Glyph*> gathered;
};

// Reorders the first n glyphs of order so that glyphs of one texture follow
// each other where the picture stays the same: a glyph moves back to the
// latest run of its texture (among the last few) when it shares no pixel with
// any glyph drawn after that run. Glyphs that overlap keep their order, so a
// text's per-character shadows and outlines become one draw call each rather
// than two per character, and the driver records far fewer state changes.
void GatherTextureRuns(std::vector<Glyph*>& order, size_t n, TextureRuns& runs);

class SpriteBatch
{
public:
    SpriteBatch() = default;
    ~SpriteBatch();
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    // Target size, storage for capacity glyphs, the white texture and the
    // vertex array (GL context needed).
    void Init(int width, int height, int capacity);

    void Begin(SpriteSortMode sortMode = SpriteSortMode::None);
    // dest and uv are (x, y, width, height); dest in target pixels with the
    // origin at the bottom left. texture 0 is the white texture.
    void Draw(const glm::vec4& dest, const glm::vec4& uv, uint32_t texture, const RGBAColor& color,
              float depth, float scale);
    void End();
    void RenderBatches();
    // Ends the pass begun without drawing it: its glyphs are dropped.
    void Discard();

    // Screen-coordinate drawing (origin at the top left of the target, y down).
    void DrawTexture(const GLTexture& texture, const RGBAColor& color, const glm::vec2& position,
                     float depth, float scale);
    void DrawTexture(const std::shared_ptr<GLTexture>& texture, const RGBAColor& color,
                     const glm::vec2& position, float depth, float scale);
    // source is (x, y, width, height) in picture pixels from the top left.
    void DrawTextureRegion(const glm::vec4& source, const GLTexture& texture, const RGBAColor& color,
                           const glm::vec2& position, float depth, float scale);
    void DrawTextureRegion(const glm::vec4& source, const std::shared_ptr<GLTexture>& texture,
                           const RGBAColor& color, const glm::vec2& position, float depth,
                           float scale);
    void DrawTextureAtOrigin(const GLTexture& texture);
    void DrawTextureAtOrigin(const std::shared_ptr<GLTexture>& texture);
    void DrawTextureStretched(uint32_t texture, const RGBAColor& color, const glm::vec2& position,
                              const glm::vec2& size, float depth, float scale);
    void DrawRect(const glm::vec4& rect, const RGBAColor& color, float depth);
    // Quads of this texture are drawn with blending off in the pass begun
    // last: every texel of it is opaque, so blending would only give the
    // same pixels at a higher cost. 0 for none; Begin resets it.
    void SetOpaqueTexture(uint32_t texture) { m_opaqueTexture = texture; }

    void SetTargetSize(int width, int height)
    {
        m_targetWidth = width;
        m_targetHeight = height;
    }
    int GetTargetWidth() const { return m_targetWidth; }
    int GetTargetHeight() const { return m_targetHeight; }

    SpriteBatchState GetState() const { return m_state; }
    size_t GetGlyphCount() const { return m_glyphCount; }
    size_t GetCapacity() const { return m_glyphStore.size(); }
    size_t GetBatchCount() const { return m_batchCount; }
    // Parts drawn early because the batch was full, since construction.
    size_t GetFlushCount() const { return m_flushCount; }
    // Run once, just before this pass's first draw call (a full batch's
    // flush or RenderBatches with something to draw); Begin drops it. For
    // what a pass needs only when it draws anything.
    void SetBeforeDraw(std::function<void()> hook) { m_beforeDraw = std::move(hook); }
    const std::vector<RenderBatch>& GetBatches() const { return m_batches; }
    const std::vector<Vertex>& GetVertexData() const { return m_vertexData; }
    const std::vector<uint16_t>& GetIndexData() const { return m_indexData; }
    // The smallest rectangle of whole target pixels (x, y, width, height,
    // from the top left of the target) that holds every glyph of the pass
    // begun last; width and height 0 when it has none.
    glm::vec4 GetDrawnBounds() const;
    // The i-th glyph in drawing order.
    const Glyph& GetGlyph(size_t i) const { return *m_glyphOrder[i]; }
    uint32_t GetWhiteTextureId() const { return m_whiteTexture.m_id; }

private:
    void Resize(size_t capacity);
    void CreateVertexArray();
    void UploadBuffers();
    void SortAndUpload();
    void DrawBatches();
    // Draws the glyphs held so far and empties the batch; the pass goes on.
    void Flush();

    uint32_t m_vertexBuffer = 0;
    uint32_t m_vao = 0;
    uint32_t m_indexBuffer = 0;
    GLTexture m_whiteTexture;
    SpriteSortMode m_sortMode = SpriteSortMode::None;
    std::vector<Glyph> m_glyphStore;
    std::vector<Glyph*> m_glyphOrder;
    std::vector<RenderBatch> m_batches;
    std::vector<Vertex> m_vertexData;
    std::vector<uint16_t> m_indexData;
    TextureRuns m_runs;
    uint32_t m_opaqueTexture = 0;
    int m_targetWidth = 640;
    int m_targetHeight = 480;
    size_t m_glyphCount = 0;
    size_t m_batchCount = 0;
    int m_indicesPerGlyph = 6;
    size_t m_flushCount = 0;
    // SetBeforeDraw's hook until the pass first draws.
    std::function<void()> m_beforeDraw;
    SpriteBatchState m_state = SpriteBatchState::Done;
};

} // namespace Quorin
