/*
 * Collects textured quads between Begin and End, orders them by the chosen sort mode, packs them
 * into vertex and 16-bit index arrays split into runs of one texture each, uploads those to GL
 * buffers and draws one call per run. The state goes from Done to Begin (Begin), to End (End) and
 * back to Done (RenderBatches), or straight from Begin to Done (Discard). Glyphs live in
 * m_glyphStore, while m_glyphOrder holds pointers into it that sorting permutes. The
 * screen-coordinate helpers take a top-left origin with y down and turn it into GL's bottom-up y
 * using the target height.
 */
#include "engine/SpriteBatch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string>

#include <epoxy/gl.h>

#include "engine/QuorinException.h"
#include "engine/Window.h"

namespace Quorin
{

namespace
{

std::string StateNumber(SpriteBatchState state)
{
    return std::to_string(static_cast<int>(state));
}

// Nearest integer, halves away from zero.
float RoundPosition(float value)
{
    return std::round(value);
}

// Whether two quads share a pixel: a pixel belongs to a quad when its centre
// lies inside, so quads that only touch along an edge share none.
bool Overlaps(const glm::vec4& a, const glm::vec4& b)
{
    return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w;
}

// Normalises a glyph to (minX, minY, maxX, maxY) from its bottomLeft and topRight corners, so a
// quad with negative width or height still gives a well-formed box.
glm::vec4 Extent(const Glyph& glyph)
{
    return glm::vec4(std::min(glyph.bottomLeft.x, glyph.topRight.x),
                     std::min(glyph.bottomLeft.y, glyph.topRight.y),
                     std::max(glyph.bottomLeft.x, glyph.topRight.x),
                     std::max(glyph.bottomLeft.y, glyph.topRight.y));
}

// Runs looked back over for one of the glyph's texture: enough for a text's
// shadows, outlines and letters, and a bound on the cost of a glyph.
constexpr size_t RunLookBack = 8;

} // namespace

// Groups glyphs by texture without changing what is drawn. Each glyph joins the latest earlier run
// of its texture if every run it would jump over shares no pixel with it. Otherwise it opens a new
// run. A counting sort then lays the runs out one after another. Example: A(tex1), B(tex2),
// C(tex1) with C clear of B gives runs {A,C} and {B}, so the order becomes A, C, B. If C
// overlapped B, it would open a third run and the order would stay as it was.
void GatherTextureRuns(std::vector<Glyph*>& order, size_t n, TextureRuns& runs)
{
    runs.runOf.resize(n);
    size_t runCount = 0;
    for (size_t k = 0; k < n; ++k)
    {
        const Glyph& glyph = *order[k];
        const glm::vec4 extent = Extent(glyph);
        // A target still equal to runCount after the scan means no run was joined, and a new one
        // is opened.
        size_t target = runCount;
        // Only the last RunLookBack runs are scanned. With 20 runs, r goes from 19 down to 12.
        const size_t stop = runCount > RunLookBack ? runCount - RunLookBack : 0;
        for (size_t r = runCount; r-- > stop;)
        {
            TextureRuns::Run& run = runs.runs[r];
            if (run.texture == glyph.texture)
            {
                target = r;
                break;
            }
            // The glyph may only pass runs drawn after that one when it
            // shares no pixel with any of their glyphs.
            if (Overlaps(run.box, extent) &&
                std::any_of(run.extents.begin(), run.extents.end(),
                            [&extent](const glm::vec4& other) { return Overlaps(other, extent); }))
                break;
        }
        // Entries of runs.runs are reused across calls and only grown, so an opened run has its
        // texture, box, extents and count reset here. Only indices below runCount are ever read.
        if (target == runCount)
        {
            if (runCount == runs.runs.size())
                runs.runs.emplace_back();
            TextureRuns::Run& opened = runs.runs[runCount];
            opened.texture = glyph.texture;
            opened.box = extent;
            opened.extents.clear();
            opened.count = 0;
            ++runCount;
        }
        TextureRuns::Run& run = runs.runs[target];
        run.box = glm::vec4(std::min(run.box.x, extent.x), std::min(run.box.y, extent.y),
                            std::max(run.box.z, extent.z), std::max(run.box.w, extent.w));
        run.extents.push_back(extent);
        ++run.count;
        runs.runOf[k] = static_cast<uint32_t>(target);
    }
    // When every glyph has its own run, nothing moved and order is already right.
    if (runCount == n)
        return;
    // Each run's glyphs in their own order, the runs one after another.
    size_t next = 0;
    // Turns each run's count into its first output slot (an exclusive prefix sum). During the
    // scatter, count then serves as that run's write cursor. Counts 2 and 1 become starts 0 and 2.
    for (size_t r = 0; r < runCount; ++r)
    {
        const size_t count = runs.runs[r].count;
        runs.runs[r].count = next;
        next += count;
    }
    runs.gathered.resize(n);
    // Walking k in order keeps each run's glyphs in their original relative order.
    for (size_t k = 0; k < n; ++k)
        runs.gathered[runs.runs[runs.runOf[k]].count++] = order[k];
    std::copy(runs.gathered.begin(), runs.gathered.begin() + static_cast<std::ptrdiff_t>(n),
              order.begin());
}

// Writes four vertices and six indices per glyph at 4k and 6k, and merges neighbouring glyphs of
// the same texture into one RenderBatch. vertices and indices must already hold 4n and 6n entries.
// batches is only grown, and the return value says how many entries are valid.
size_t BuildRenderBatches(const std::vector<Glyph*>& order, size_t n, std::vector<Vertex>& vertices,
                          std::vector<uint16_t>& indices, std::vector<RenderBatch>& batches)
{
    size_t batchCount = 0;
    for (size_t k = 0; k < n; ++k)
    {
        const Glyph& glyph = *order[k];
        const size_t v = 4 * k;
        vertices[v + 0] = glyph.topLeft;
        vertices[v + 1] = glyph.bottomLeft;
        vertices[v + 2] = glyph.bottomRight;
        vertices[v + 3] = glyph.topRight;

        // Two triangles per quad: top-left, bottom-left, bottom-right, then bottom-right,
        // top-right, top-left. The vertex number 4k+3 has to fit in 16 bits, which Draw's
        // per-batch limit keeps.
        const size_t i = 6 * k;
        indices[i + 0] = static_cast<uint16_t>(v);
        indices[i + 1] = static_cast<uint16_t>(v + 1);
        indices[i + 2] = static_cast<uint16_t>(v + 2);
        indices[i + 3] = static_cast<uint16_t>(v + 2);
        indices[i + 4] = static_cast<uint16_t>(v + 3);
        indices[i + 5] = static_cast<uint16_t>(v);

        // Batches merge only across adjacent glyphs, so the order chosen before this call decides
        // how many draw calls result.
        if (k > 0 && glyph.texture == order[k - 1]->texture)
        {
            batches[batchCount - 1].indexCount += 6;
            continue;
        }
        // firstIndex counts indices, not bytes. Glyph 3 starts at index 18.
        const RenderBatch opened{static_cast<uint32_t>(6 * k), 6, glyph.texture};
        if (batchCount < batches.size())
            batches[batchCount] = opened;
        else
            batches.push_back(opened);
        ++batchCount;
    }
    return batchCount;
}

SpriteBatch::~SpriteBatch()
{
    if (m_vao != 0)
    {
        glBindVertexArray(m_vao);
        glDisableVertexAttribArray(2);
        glDisableVertexAttribArray(1);
        glDisableVertexAttribArray(0);
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &m_vao);
        m_vao = 0;
    }
    if (m_vertexBuffer != 0)
    {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, &m_vertexBuffer);
        m_vertexBuffer = 0;
    }
    if (m_indexBuffer != 0)
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, &m_indexBuffer);
        m_indexBuffer = 0;
    }
}

// A negative capacity becomes zero. Each order entry starts out pointing at the store slot with
// its own number. Needs a current GL context for the texture and the vertex array.
void SpriteBatch::Init(int width, int height, int capacity)
{
    m_targetWidth = width;
    m_targetHeight = height;
    const size_t wanted = capacity > 0 ? static_cast<size_t>(capacity) : 0;
    m_glyphStore.assign(wanted, Glyph{});
    m_glyphOrder.resize(wanted);
    m_vertexData.resize(4 * wanted);
    m_indexData.resize(6 * wanted);
    for (size_t i = 0; i < wanted; ++i)
        m_glyphOrder[i] = &m_glyphStore[i];
    // The 1x1 white texture is made once and stands in for texture 0 and for DrawRect.
    if (m_whiteTexture.m_id == 0)
    {
        std::vector<uint8_t> white{255, 255, 255, 255};
        m_whiteTexture.InitFromPixels(1, 1, white, true);
    }
    // Makes sure m_batches has at least one slot. BuildRenderBatches overwrites existing slots
    // before appending.
    m_batches.emplace_back();
    m_glyphCount = 0;
    CreateVertexArray();
}

void SpriteBatch::CreateVertexArray()
{
    if (m_vao == 0)
        glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    if (m_vertexBuffer == 0)
        glGenBuffers(1, &m_vertexBuffer);
    // The vertex buffer must be bound before glVertexAttribPointer, because each attribute records
    // the buffer bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    if (m_indexBuffer == 0)
        glGenBuffers(1, &m_indexBuffer);

    // Layout: 0 is the position (two floats at x), 1 is the colour (four bytes normalised to
    // 0..1), and 2 is the texture coordinate (two floats at u).
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glBindVertexArray(0);
    CheckGLError("RenderManager::CreateVertexArray");
}

// Store slots are saved as indices before the store is resized, since growing it may reallocate
// and leave the old pointers dangling. Example: an order of slots 2, 0, 1 grown to 5 becomes 2, 0,
// 1, 3, 4. Draw only calls this to grow.
void SpriteBatch::Resize(size_t capacity)
{
    // Keep where each order entry points (a sorted pass leaves them permuted).
    std::vector<size_t> positions(m_glyphOrder.size());
    for (size_t i = 0; i < m_glyphOrder.size(); ++i)
        positions[i] = static_cast<size_t>(m_glyphOrder[i] - m_glyphStore.data());
    m_glyphStore.resize(capacity);
    m_glyphOrder.resize(capacity);
    m_vertexData.resize(4 * capacity);
    m_indexData.resize(6 * capacity);
    for (size_t i = 0; i < capacity; ++i)
        m_glyphOrder[i] = &m_glyphStore[i < positions.size() ? positions[i] : i];
}

void SpriteBatch::Begin(SpriteSortMode sortMode)
{
    // Clears the opaque texture and the before-draw hook, so both apply to one Begin/End pass
    // only.
    if (m_state != SpriteBatchState::Done)
        throw QuorinException(
            "SpriteBatch::Begin: Incorrect state, must be in Done state to call Begin! Current "
            "state is " +
            StateNumber(m_state));
    m_sortMode = sortMode;
    m_glyphCount = 0;
    m_opaqueTexture = 0;
    m_beforeDraw = nullptr;
    m_state = SpriteBatchState::Begin;
}

void SpriteBatch::Draw(const glm::vec4& dest, const glm::vec4& uv, uint32_t texture,
                       const RGBAColor& color, float depth, float scale)
{
    if (m_state != SpriteBatchState::Begin)
        throw QuorinException(
            "SpriteBatch::Draw: Incorrect state, must be in Begin state to call Draw!Current state "
            "is " +
            StateNumber(m_state));
    // 16-bit indices number at most this many glyphs: a full batch draws what
    // it holds and goes on, so an overlong text costs a draw call, not the run.
    if (m_glyphCount >= MaxGlyphsPerBatch)
        Flush();
    // Capacity doubles: a full store of 8 grows to 16, and an empty one grows to 1.
    if (m_glyphCount >= m_glyphStore.size())
        Resize(std::max<size_t>(2 * m_glyphCount, 1));

    Glyph& glyph = *m_glyphOrder[m_glyphCount];
    // Texture 0 is drawn with the white texture, so the quad shows the plain colour.
    glyph.texture = texture != 0 ? texture : m_whiteTexture.m_id;
    glyph.depth = depth;
    const float x = dest.x;
    const float y = dest.y;
    // Scale changes only the size, so the bottom-left corner (x, y) stays fixed.
    const float w = dest.z * scale;
    const float h = dest.w * scale;
    // uv is (u, v, width, height). The top vertices take v + height, so the image's top row lands
    // at the quad's top.
    glyph.topLeft = Vertex{x, y + h, color, uv.x, uv.y + uv.w};
    glyph.bottomLeft = Vertex{x, y, color, uv.x, uv.y};
    glyph.topRight = Vertex{x + w, y + h, color, uv.x + uv.z, uv.y + uv.w};
    glyph.bottomRight = Vertex{x + w, y, color, uv.x + uv.z, uv.y};

    ++m_glyphCount;
}

void SpriteBatch::End()
{
    if (m_state != SpriteBatchState::Begin)
        throw QuorinException(
            "SpriteBatch::End: Incorrect state, must be in Begin state to call End! Current state "
            "is " +
            StateNumber(m_state));
    // The state is set before sorting, so the batch is already in End when the upload runs.
    m_state = SpriteBatchState::End;
    SortAndUpload();
}

void SpriteBatch::Discard()
{
    if (m_state != SpriteBatchState::Begin)
        throw QuorinException(
            "SpriteBatch::Discard: Incorrect state, must be in Begin state to call Discard! Current state "
            "is " +
            StateNumber(m_state));
    // The glyphs are dropped without uploading or drawing. Store slots are reused by the next
    // Begin.
    m_glyphCount = 0;
    m_state = SpriteBatchState::Done;
}

void SpriteBatch::SortAndUpload()
{
    auto first = m_glyphOrder.begin();
    auto last = first + static_cast<std::ptrdiff_t>(m_glyphCount);
    // Stable sorts keep submission order among equal keys. None still groups by texture, but only
    // where GatherTextureRuns finds the result unchanged.
    switch (m_sortMode)
    {
    case SpriteSortMode::None:
        GatherTextureRuns(m_glyphOrder, m_glyphCount, m_runs);
        break;
    case SpriteSortMode::DepthAscending:
        std::stable_sort(first, last, [](const Glyph* a, const Glyph* b) { return a->depth < b->depth; });
        break;
    case SpriteSortMode::DepthDescending:
        std::stable_sort(first, last, [](const Glyph* a, const Glyph* b) { return a->depth > b->depth; });
        break;
    case SpriteSortMode::Texture:
        std::stable_sort(first, last,
                         [](const Glyph* a, const Glyph* b) { return a->texture < b->texture; });
        break;
    }

    // With no glyphs m_batchCount becomes 0, the buffers are left as they were, and DrawBatches
    // draws nothing.
    m_batchCount = BuildRenderBatches(m_glyphOrder, m_glyphCount, m_vertexData, m_indexData, m_batches);
    if (m_glyphCount > 0)
        UploadBuffers();
}

// Draws what has gathered so far without leaving Begin. Resetting the count lets Draw refill the
// store from slot 0.
void SpriteBatch::Flush()
{
    SortAndUpload();
    DrawBatches();
    ++m_flushCount;
    m_glyphCount = 0;
}

void SpriteBatch::UploadBuffers()
{
    // A batch that was never given GL objects (no context) has nothing to
    // upload to.
    if (m_vao == 0)
        return;
    const size_t n = m_glyphCount;
    CheckGLError("SpriteBatch::CreateRenderBatches pre-bva");
    glBindVertexArray(m_vao);
    // The label with the name in it is only composed when the check will fail.
    if (!GetGlfwErrorCodes().empty())
        CheckGLError("SpriteBatch::CreateRenderBatches bva, m_vao = " + std::to_string(m_vao));
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    CheckGLError("SpriteBatch::CreateRenderBatches bb");
    // Passing nullptr first gives the buffer fresh storage, so the copy below need not wait for
    // earlier draws still reading the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(Vertex) * 4 * n), nullptr,
                 GL_DYNAMIC_DRAW);
    CheckGLError("SpriteBatch::CreateRenderBatches orphan");
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(Vertex) * 4 * n),
                    m_vertexData.data());
    CheckGLError("SpriteBatch::CreateRenderBatches buffersubdata");
    // The element buffer is bound while the vertex array is bound, so the vertex array keeps it
    // for glDrawElements.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(uint16_t) * 6 * n), nullptr,
                 GL_DYNAMIC_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(uint16_t) * 6 * n),
                    m_indexData.data());
    glBindVertexArray(0);
}

void SpriteBatch::RenderBatches()
{
    if (m_state != SpriteBatchState::End)
        throw QuorinException(
            "SpriteBatch::RenderBatches: Incorrect state, must be in End state to call "
            "RenderBatches! Current state is " +
            StateNumber(m_state));
    DrawBatches();
    m_state = SpriteBatchState::Done;
}

void SpriteBatch::DrawBatches()
{
    // The hook is moved out and cleared before it runs. It then runs at most once per Begin, on
    // the first draw that has batches, even across flushes.
    if (m_batchCount > 0 && m_beforeDraw)
    {
        const std::function<void()> hook = std::move(m_beforeDraw);
        m_beforeDraw = nullptr;
        hook();
    }
    if (m_vao != 0)
    {
        glBindVertexArray(m_vao);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glActiveTexture(GL_TEXTURE0);
        for (size_t i = 0; i < m_batchCount; ++i)
        {
            const RenderBatch& batch = m_batches[i];
            // Only batches of m_opaqueTexture draw with blending off, and blending is turned back
            // on after each of them.
            const bool opaque = m_opaqueTexture != 0 && batch.texture == m_opaqueTexture;
            if (opaque)
                glDisable(GL_BLEND);
            glBindTexture(GL_TEXTURE_2D, batch.texture);
            // The offset is in bytes, two per 16-bit index. A batch starting at index 18 reads
            // from byte 36.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(2 * batch.firstIndex)));
            glBindTexture(GL_TEXTURE_2D, 0);
            // Blending is on for every other draw (the window turns it on once).
            if (opaque)
                glEnable(GL_BLEND);
            CheckGLError("SpriteBatch::RenderBatches");
        }
        glDisableVertexAttribArray(2);
        glDisableVertexAttribArray(1);
        glDisableVertexAttribArray(0);
        glBindVertexArray(0);
    }
}

// Covers only the glyphs added since the last Begin or flush. Empty input, or a box clamped away
// to nothing, gives all zeros.
glm::vec4 SpriteBatch::GetDrawnBounds() const
{
    if (m_glyphCount == 0)
        return glm::vec4(0.0f);
    float left = INFINITY;
    float right = -INFINITY;
    float bottom = INFINITY;
    float top = -INFINITY;
    for (size_t i = 0; i < m_glyphCount; ++i)
    {
        // topLeft (x, y+h) and bottomRight (x+w, y) are opposite corners, so the two of them bound
        // the whole quad.
        for (const Vertex* v : {&m_glyphOrder[i]->topLeft, &m_glyphOrder[i]->bottomRight})
        {
            left = std::min(left, v->x);
            right = std::max(right, v->x);
            bottom = std::min(bottom, v->y);
            top = std::max(top, v->y);
        }
    }
    // Whole pixels, outward, inside the target; y from the top.
    const float width = static_cast<float>(m_targetWidth);
    const float height = static_cast<float>(m_targetHeight);
    left = std::clamp(std::floor(left), 0.0f, width);
    right = std::clamp(std::ceil(right), 0.0f, width);
    bottom = std::clamp(std::floor(bottom), 0.0f, height);
    top = std::clamp(std::ceil(top), 0.0f, height);
    if (right <= left || top <= bottom)
        return glm::vec4(0.0f);
    // Example with a target 100 high: x from 10.5 to 20.2 and y from 5.3 to 15.7 give left 10,
    // right 21, bottom 5, top 16, so the result is (10, 84, 11, 11).
    return glm::vec4(left, height - top, right - left, top - bottom);
}

// ---------------------------------------------------------------------------
// Screen-coordinate drawing

void SpriteBatch::DrawTexture(const GLTexture& texture, const RGBAColor& color,
                              const glm::vec2& position, float depth, float scale)
{
    // Flips y. On a 600-high target, a 64-high texture at Y = 10 gets its bottom at 526. Since
    // Draw scales from the bottom-left corner, the sprite's bottom edge on screen stays at Y + H
    // whatever the scale.
    const float W = static_cast<float>(texture.m_width);
    const float H = static_cast<float>(texture.m_height);
    const float X = RoundPosition(position.x);
    const float Y = RoundPosition(position.y);
    Draw(glm::vec4(X, static_cast<float>(m_targetHeight) - H - Y, W, H), glm::vec4(0, 0, 1, 1),
         texture.m_id, color, depth, scale);
}

// An empty pointer draws nothing.
void SpriteBatch::DrawTexture(const std::shared_ptr<GLTexture>& texture, const RGBAColor& color,
                              const glm::vec2& position, float depth, float scale)
{
    if (texture)
        DrawTexture(*texture, color, position, depth, scale);
}

void SpriteBatch::DrawTextureRegion(const glm::vec4& source, const GLTexture& texture,
                                    const RGBAColor& color, const glm::vec2& position, float depth,
                                    float scale)
{
    const float sw = source.z;
    const float sh = source.w;
    // A region under one pixel wide or high is skipped.
    if (sh < 1.0f || sw < 1.0f)
        return;
    const float W = static_cast<float>(texture.m_width);
    const float H = static_cast<float>(texture.m_height);
    const float X = RoundPosition(position.x);
    const float Y = RoundPosition(position.y);
    // source is in texels with y from the image's top, so v is flipped. A 256x256 texture with
    // source (32, 0, 16, 16) gives uv (0.125, 0.9375, 0.0625, 0.0625).
    Draw(glm::vec4(X, static_cast<float>(m_targetHeight) - sh - Y, sw, sh),
         glm::vec4(source.x / W, 1.0f - (source.y + sh) / H, sw / W, sh / H), texture.m_id, color,
         depth, scale);
}

void SpriteBatch::DrawTextureRegion(const glm::vec4& source,
                                    const std::shared_ptr<GLTexture>& texture,
                                    const RGBAColor& color, const glm::vec2& position, float depth,
                                    float scale)
{
    if (texture)
        DrawTextureRegion(source, *texture, color, position, depth, scale);
}

void SpriteBatch::DrawTextureAtOrigin(const GLTexture& texture)
{
    // White tint leaves the texture's colours as they are. It is drawn at the top-left corner with
    // depth 0 and scale 1.
    DrawTexture(texture, RGBAColor(255, 255, 255, 255), glm::vec2(0.0f), 0.0f, 1.0f);
}

void SpriteBatch::DrawTextureAtOrigin(const std::shared_ptr<GLTexture>& texture)
{
    if (texture)
        DrawTextureAtOrigin(*texture);
}

void SpriteBatch::DrawTextureStretched(uint32_t texture, const RGBAColor& color,
                                       const glm::vec2& position, const glm::vec2& size, float depth,
                                       float scale)
{
    const float X = RoundPosition(position.x);
    const float Y = RoundPosition(position.y);
    // size replaces the texture's own size. A texture id of 0 draws in the plain colour through
    // Draw.
    Draw(glm::vec4(X, static_cast<float>(m_targetHeight) - size.y - Y, size.x, size.y),
         glm::vec4(0, 0, 1, 1), texture, color, depth, scale);
}

void SpriteBatch::DrawRect(const glm::vec4& rect, const RGBAColor& color, float depth)
{
    // Unlike the texture helpers, the rectangle's position is not rounded, so fractional edges
    // stay fractional.
    Draw(glm::vec4(rect.x, static_cast<float>(m_targetHeight) - rect.w - rect.y, rect.z, rect.w),
         glm::vec4(0, 0, 1, 1), m_whiteTexture.m_id, color, depth, 1.0f);
}

} // namespace Quorin
