// One OpenGL 2D RGBA texture, and the process-wide cache of textures by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "foundation/Text.h"

namespace Quorin
{

// Always made through a shared pointer (or held by value by its owner) and
// created and deleted only on the thread that owns the OpenGL context.
class GLTexture
{
public:
    GLTexture() = default;
    ~GLTexture();
    GLTexture(const GLTexture&) = delete;
    GLTexture& operator=(const GLTexture&) = delete;

    // Records the calling thread as the one that owns the OpenGL context.
    static void SetOwnerThread();
    // True when the calling thread is the recorded owner.
    static bool IsOwnerThread();

    // Creates the GPU texture; pixels is width x height x 4 bytes, bottom row
    // first, or null for uninitialised storage. Nothing when it already has
    // storage. Zero width/height: std::invalid_argument; another thread than
    // the owner: std::runtime_error.
    void Init(int width, int height, bool smooth, const uint8_t* pixels);
    void InitEmpty(const glm::ivec2& size, bool smooth);
    // Uninitialised storage of one byte a texel that samples as that byte in
    // all four channels, for pictures whose texels have one value in all
    // four (white drawn over clear): a quarter of the memory, the same
    // pixels drawn. It can be drawn into like any other.
    void InitMask(int width, int height);
    // Nothing for an empty vector; flipRows reverses the rows of the vector
    // in place first (top-row-first pictures become bottom-row-first).
    void InitFromPixels(int width, int height, std::vector<uint8_t>& pixels, bool flipRows);
    // Replaces rowCount whole rows from firstRow (counted from the bottom, as
    // OpenGL stores them) with width x rowCount x 4 bytes (x 1 for a mask), so that a large
    // picture can reach the GPU a part at a time. Rows outside the texture,
    // or a texture without storage: std::invalid_argument; another thread
    // than the owner: std::runtime_error.
    void UploadRows(int firstRow, int rowCount, const uint8_t* pixels);
    // The texels as drawn, bottom row first, four bytes each (a mask's byte
    // in all four), read back through the current context.
    std::vector<uint8_t> ReadPixels() const;

    uintptr_t GetHandle() const { return m_guiHandle; }

    // Deletes the GPU texture (owner thread only, else std::runtime_error).
    void Delete();

    uint32_t m_id = 0;
    uintptr_t m_guiHandle = 0;
    int m_width = 1;
    int m_height = 1;
    // One byte a texel (InitMask): rows are uploaded one byte a texel.
    bool m_mask = false;
    // Set by the owner of a render target when its content must be drawn
    // again, cleared once it has been; the texture itself never reads it.
    bool m_needsRendering = false;
};

// Reverses the order of the rows of an RGBA picture in place.
void FlipRows(std::vector<uint8_t>& pixels, int width, int height);

// Process-wide cache of textures by name, holding weak references only.
// Failures are returned, never thrown; out is left empty then.
class TextureCache
{
public:
    // A cached texture by name, else one decoded from the PNG bytes. A
    // non-zero size selects the sub-rectangle (position, size) of the picture
    // in picture pixels from its top left; (0, 0) sizes mean the whole picture.
    static OpResult GetTexture(const std::string& name, std::shared_ptr<GLTexture>& out,
                               const uint8_t* png, size_t byteCount,
                               const glm::vec2& position = glm::vec2(0.0f),
                               const glm::vec2& size = glm::vec2(0.0f));

    // A cached texture by path, else the PNG file loaded (below 100000 bytes)
    // within the size limits (0 = no limit).
    static OpResult GetTextureFromFile(const std::string& path, std::shared_ptr<GLTexture>& out,
                                       unsigned maxWidth, unsigned maxHeight);

    // True when a live texture of that name existed (out holds it); false when
    // a new empty width x height texture (a mask: InitMask) was made that the
    // caller must render.
    static bool GetDynamicTexture(const std::string& name, std::shared_ptr<GLTexture>& out,
                                  int width, int height, bool mask = false);

    // Number of entries in the map, dead ones included.
    static size_t EntryCount();
};

// A PNG decoded to 8-bit RGBA, top row first.
struct DecodedPicture
{
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint8_t> pixels;
};

// Reads the PNG header, checks the size limits (0 = none) and only then
// decodes. Failure texts: "Decoding PNG failed: " + decoder text, "PNG file
// has a width in excess of width constraint N", "PNG file has a height in
// excess of height constraint N".
OpResult DecodePNG(const uint8_t* png, size_t byteCount, unsigned maxWidth, unsigned maxHeight,
                   DecodedPicture& out);

} // namespace Quorin
