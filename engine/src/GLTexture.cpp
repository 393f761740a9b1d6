/*
 * Keeps pictures as OpenGL 2D textures and hands them out by name. GLTexture creates, refills,
 * reads back and deletes one texture, refusing to touch OpenGL on any thread but the one
 * SetOwnerThread recorded, and each write adds to FrameChange's count. PNG bytes go through
 * DecodePNG, which checks the declared size before any decoding and tries ReadPNG before lodepng.
 * They then pass through an optional crop into MakeFromPicture, which flips the rows and uploads
 * them. TextureCache holds only weak references, so a texture lives while some caller holds it and
 * is made again when asked for after all have let go.
 */
#include "engine/GLTexture.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <stdexcept>
#include <thread>

#include <epoxy/gl.h>
#include <lodepng.h>

#include "engine/FrameChange.h"
#include "engine/PngReader.h"
#include "engine/Window.h"
#include "EngineLog.h"

namespace Quorin
{

namespace
{

// Default-constructed, it equals no running thread's id, so until SetOwnerThread runs every owner
// check fails and OpenGL is never called.
std::atomic<std::thread::id> g_ownerThread{};

// Only GetTextureFromFile applies this; a file of 100000 bytes or more is refused before it is
// read.
constexpr uint64_t MaxLogoFileBytes = 100000;

} // namespace

// ---------------------------------------------------------------------------
// GLTexture

GLTexture::~GLTexture()
{
    try
    {
        // Destructors may not let exceptions out, so Delete's wrong-thread error is logged here
        // instead.
        Delete();
    }
    catch (const std::exception& e)
    {
        // The last holder let go on a thread without the context: the GPU
        // texture cannot be deleted from here and stays until the context ends.
        EngineLog("GLTexture: texture id %u not deleted: %s", m_id, e.what());
    }
}

void GLTexture::SetOwnerThread()
{
    // The calling thread becomes the only one on which Init, UploadRows and Delete work; it must
    // be the one whose OpenGL context is current.
    g_ownerThread.store(std::this_thread::get_id());
}

bool GLTexture::IsOwnerThread()
{
    return g_ownerThread.load() == std::this_thread::get_id();
}

void GLTexture::Init(int width, int height, bool smooth, const uint8_t* pixels)
{
    // A texture that already has storage keeps its size and pixels, so a second Init changes
    // nothing. Width and height are recorded before the checks below.
    if (m_id != 0)
        return;
    m_width = width;
    m_height = height;
    if (width == 0)
        throw std::invalid_argument("GLTexture::Init: width cannot be zero");
    if (height == 0)
        throw std::invalid_argument("GLTexture::Init: height cannot be zero");
    // Throws before any id is generated when called off the owner thread.
    if (!IsOwnerThread())
        throw std::runtime_error("GLTexture: Current thread does not own an OpenGL context");

    GLuint id = 0;
    glGenTextures(1, &id);
    CheckGLError("GLTexture::Init: glGenTextures");
    m_id = id;
    // The GUI handle is the OpenGL id itself, cleared again by Delete.
    m_guiHandle = static_cast<uintptr_t>(m_id);
    EngineLog("Created GPU texture - id: %u", m_id);

    // In both layouts a null pixels pointer makes OpenGL allocate storage with undefined contents,
    // as InitEmpty, InitMask and GetDynamicTexture use it.
    glBindTexture(GL_TEXTURE_2D, m_id);
    CheckGLError("GLTexture::Init: glBindTexture");
    // A mask stores one byte a texel, a quarter of RGBA, and the swizzle makes sampling return
    // that byte in red, green, blue and alpha alike.
    if (m_mask)
    {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
        CheckGLError("GLTexture::Init: glTexImage2D");
        const GLint everyChannel[] = {GL_RED, GL_RED, GL_RED, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, everyChannel);
        CheckGLError("GLTexture::Init: swizzle");
    }
    else
    {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        CheckGLError("GLTexture::Init: glTexImage2D");
    }
    // The id may be one a deleted texture had, with other pixels now.
    FrameChange::TexturesWritten();
    // Linear filtering blends neighbouring texels when scaled, while nearest keeps hard pixels;
    // textures made from PNG data always get nearest.
    const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    // Clamping keeps linear filtering at one edge from blending in texels of the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    CheckGLError("GLTexture::Init: glTexParameteri 1");
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    CheckGLError("GLTexture::Init: glTexParameteri 2");
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    CheckGLError("GLTexture::Init: glTexParameteri 3");
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    CheckGLError("GLTexture::Init: glTexParameteri 4");
    // No mipmaps: neither filter samples them, and making them for a large
    // picture costs a quarter of a second under a software renderer.
    glBindTexture(GL_TEXTURE_2D, 0);
    CheckGLError("GLTexture::Init: glBindTexture");
}

void GLTexture::UploadRows(int firstRow, int rowCount, const uint8_t* pixels)
{
    if (m_id == 0)
        throw std::invalid_argument("GLTexture::UploadRows: the texture has no storage");
    // The end is checked as rowCount > height - firstRow so no sum can overflow: in a 100-row
    // texture, 11 rows from row 90 are refused and 10 are accepted.
    if (firstRow < 0 || rowCount < 0 || rowCount > m_height - firstRow)
        throw std::invalid_argument("GLTexture::UploadRows: rows " + std::to_string(firstRow) + " + " +
                                    std::to_string(rowCount) + " outside a texture of " +
                                    std::to_string(m_height) + " rows");
    if (!IsOwnerThread())
        throw std::runtime_error("GLTexture: Current thread does not own an OpenGL context");
    glBindTexture(GL_TEXTURE_2D, m_id);
    CheckGLError("GLTexture::UploadRows: glBindTexture");
    // pixels must hold m_width * rowCount texels in the texture's layout: one byte each for a
    // mask, four otherwise.
    if (m_mask)
    {
        // Rows of one byte a texel need not be a multiple of four bytes.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, m_width, rowCount, GL_RED, GL_UNSIGNED_BYTE, pixels);
        // Restored to OpenGL's default of 4 for other uploads.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    else
    {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, m_width, rowCount, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    CheckGLError("GLTexture::UploadRows: glTexSubImage2D");
    // Each upload counts as a texture write, so code that watches FrameChange can tell that pixels
    // changed.
    FrameChange::TexturesWritten();
    glBindTexture(GL_TEXTURE_2D, 0);
    CheckGLError("GLTexture::UploadRows: glBindTexture");
}

void GLTexture::InitEmpty(const glm::ivec2& size, bool smooth)
{
    // Storage of size.x by size.y texels, contents undefined until UploadRows fills them.
    Init(size.x, size.y, smooth, nullptr);
}

std::vector<uint8_t> GLTexture::ReadPixels() const
{
    // The buffer is always four bytes a texel, also for a mask, whose single bytes land in its
    // first quarter.
    const size_t texels = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    std::vector<uint8_t> pixels(texels * 4);
    glBindTexture(GL_TEXTURE_2D, m_id);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // A mask reads back as its one byte; drawn, it is that byte in all four.
    glGetTexImage(GL_TEXTURE_2D, 0, m_mask ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    if (m_mask)
    {
        // Expanded from the last texel back: texel i's byte sits at index i and is written to i*4
        // through i*4+3, never below i, so bytes still to be read are not overwritten. Texel 1's
        // byte moves to 4..7, and texel 0 fills 0..3 last.
        for (size_t i = texels; i-- > 0;)
            std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(i * 4), 4, pixels[i]);
    }
    return pixels;
}

void GLTexture::InitMask(int width, int height)
{
    // Checked before m_mask is set, so a texture that already has RGBA storage is not marked as a
    // mask.
    if (m_id != 0)
        return;
    m_mask = true;
    Init(width, height, false, nullptr);
}

void FlipRows(std::vector<uint8_t>& pixels, int width, int height)
{
    // Whole rows through a spare one: five times as fast as exchanging them
    // byte by byte, which every picture loaded pays.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> spare(rowBytes);
    // Rows 0 and height-1 swap, then 1 and height-2, and so on; of 5 rows, row 2 stays put. Rows
    // are taken as four bytes a pixel.
    for (int i = 0; i < height / 2; ++i)
    {
        uint8_t* top = pixels.data() + static_cast<size_t>(i) * rowBytes;
        uint8_t* bottom = pixels.data() + static_cast<size_t>(height - 1 - i) * rowBytes;
        std::memcpy(spare.data(), top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, spare.data(), rowBytes);
    }
}

void GLTexture::InitFromPixels(int width, int height, std::vector<uint8_t>& pixels, bool flipRows)
{
    // An empty vector leaves the texture without storage (id 0), and no error is raised.
    if (pixels.empty())
        return;
    // The flip happens in the caller's vector, so the picture's first row becomes the texture's
    // last.
    if (flipRows)
        FlipRows(pixels, width, height);
    Init(width, height, false, pixels.data());
}

void GLTexture::Delete()
{
    // Without storage there is nothing to delete, so a texture that was never filled can be
    // destroyed on any thread.
    if (m_id == 0)
        return;
    if (!IsOwnerThread())
        throw std::runtime_error("GLTexture: Current thread does not own an OpenGL context");
    EngineLog("Deleting texture id: %u", m_id);
    GLuint id = m_id;
    glDeleteTextures(1, &id);
    m_id = 0;
    // Cleared so a later Init makes an RGBA texture again.
    m_mask = false;
    m_guiHandle = 0;
}

// ---------------------------------------------------------------------------
// PNG decoding

namespace
{

// The bytes a picture's image data inflates to: its rows, each with its
// filter byte, once for each of the seven passes of an interlaced one.
size_t InflatedBytes(unsigned width, unsigned height, unsigned bitsPerPixel, bool interlaced)
{
    // Each row is a filter byte plus its pixels' bits rounded up to bytes: 3 pixels of 32 bits
    // take 1 + 12 = 13 bytes. A pass with no pixels has no rows and adds nothing.
    const auto rows = [bitsPerPixel](size_t w, size_t h) {
        return w == 0 || h == 0 ? 0 : h * (1 + (w * bitsPerPixel + 7) / 8);
    };
    if (!interlaced)
        return rows(width, height);
    static const unsigned Start[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
    static const unsigned Step[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
    size_t bytes = 0;
    // Each pass takes every Step-th pixel from Start on, covering ceil((side - start) / step) of
    // each side: 5 pixels wide with start 4 and step 8 gives (5 + 8 - 4 - 1) / 8 = 1 column, and 3
    // wide gives 0.
    for (int pass = 0; pass < 7; ++pass)
        bytes += rows((width + Step[pass][0] - Start[pass][0] - 1) / Step[pass][0],
                      (height + Step[pass][1] - Start[pass][1] - 1) / Step[pass][1]);
    return bytes;
}

} // namespace

OpResult DecodePNG(const uint8_t* png, size_t byteCount, unsigned maxWidth, unsigned maxHeight,
                   DecodedPicture& out)
{
    // The header alone tells the size: a picture over the limits is refused
    // before its pixels are decoded.
    unsigned width = 0;
    unsigned height = 0;
    lodepng::State state;
    // Reads only the header; state keeps the colour type and interlacing found there for the
    // limits set below.
    unsigned error = lodepng_inspect(&width, &height, &state, png, byteCount);
    if (error != 0)
        return OpResult::Fail(std::string("Decoding PNG failed: ") + lodepng_error_text(error));
    // A limit of 0 means no limit on that side; PngMaxPictureSide applies in every case.
    if (maxWidth != 0 && width > maxWidth)
        return OpResult::Fail("PNG file has a width in excess of width constraint " +
                              std::to_string(maxWidth));
    if (maxHeight != 0 && height > maxHeight)
        return OpResult::Fail("PNG file has a height in excess of height constraint " +
                              std::to_string(maxHeight));
    if (width > PngMaxPictureSide || height > PngMaxPictureSide)
        return OpResult::Fail("Decoding PNG failed: picture wider or taller than " +
                              std::to_string(PngMaxPictureSide) + " pixels");

    // ReadPNG is tried first, and lodepng only decodes what it refuses.
    if (ReadPNG(png, byteCount, out))
        return OpResult::Ok();
    // What libpng refused gets lodepng's verdict and error text, within the
    // same limits: image data that inflates to more than the picture's rows
    // is cut off there (16 KiB of it inflated to 16 MiB for one pixel), and
    // texts, which lodepng would keep every one of, are not read.
    state.info_raw.colortype = LCT_RGBA;
    // Output is always 8-bit RGBA, whatever the file's colour type.
    state.info_raw.bitdepth = 8;
    // The limit is exactly the rows the header promises: a 1x1 RGBA picture may inflate to 1 + 4 =
    // 5 bytes and no more.
    state.decoder.zlibsettings.max_output_size =
        InflatedBytes(width, height, lodepng_get_bpp(&state.info_png.color), state.info_png.interlace_method != 0);
    state.decoder.max_icc_size = PngMaxChunkBytes;
    state.decoder.read_text_chunks = 0;
    std::vector<uint8_t> pixels;
    // The decoder writes width and height again.
    error = lodepng::decode(pixels, width, height, state, png, byteCount);
    if (error != 0)
        return OpResult::Fail(std::string("Decoding PNG failed: ") + lodepng_error_text(error));
    out.width = width;
    out.height = height;
    out.pixels = std::move(pixels);
    return OpResult::Ok();
}

// ---------------------------------------------------------------------------
// TextureCache

namespace
{

using CacheMap = std::map<std::string, std::weak_ptr<GLTexture>>;

CacheMap& Cache()
{
    // Built on first use and shared by every TextureCache call; its weak references never keep a
    // texture alive by themselves.
    static CacheMap map;
    return map;
}

// A live texture of that name goes into out; a dead entry is erased.
bool FindLive(const std::string& name, std::shared_ptr<GLTexture>& out)
{
    CacheMap& map = Cache();
    auto it = map.find(name);
    if (it == map.end())
        return false;
    // lock yields null once every holder has let go.
    if (std::shared_ptr<GLTexture> live = it->second.lock())
    {
        out = std::move(live);
        return true;
    }
    // Dead entries are removed only when their name is looked up.
    map.erase(it);
    return false;
}

OpResult MakeFromPicture(DecodedPicture& picture, std::shared_ptr<GLTexture>& out)
{
    // out is set before the upload, so even an empty picture, which leaves the texture without
    // storage, returns Ok with that texture.
    auto texture = std::make_shared<GLTexture>();
    out = texture;
    texture->InitFromPixels(static_cast<int>(picture.width), static_cast<int>(picture.height),
                            picture.pixels, true);
    return OpResult::Ok();
}

OpResult CropPicture(DecodedPicture& picture, const glm::vec2& position, const glm::vec2& size)
{
    const int64_t x = static_cast<int64_t>(position.x);
    const int64_t y = static_cast<int64_t>(position.y);
    const int64_t w = static_cast<int64_t>(size.x);
    const int64_t h = static_cast<int64_t>(size.y);
    // Position and size are truncated toward zero, and the region must lie wholly inside: in a
    // 100x50 picture, position (90, 0) with size (20, 10) is refused since 90 + 20 > 100.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > picture.width || y + h > picture.height)
        return OpResult::Fail("Texture region " + std::to_string(x) + "," + std::to_string(y) + " " +
                              std::to_string(w) + "x" + std::to_string(h) +
                              " lies outside the picture of " + std::to_string(picture.width) +
                              "x" + std::to_string(picture.height));
    std::vector<uint8_t> region(static_cast<size_t>(w * h * 4));
    for (int64_t row = 0; row < h; ++row)
    {
        // Each region row starts x pixels into picture row y + row and is w * 4 bytes long.
        const uint8_t* from = picture.pixels.data() + ((y + row) * picture.width + x) * 4;
        std::copy(from, from + w * 4, region.data() + row * w * 4);
    }
    picture.width = static_cast<unsigned>(w);
    picture.height = static_cast<unsigned>(h);
    picture.pixels = std::move(region);
    return OpResult::Ok();
}

} // namespace

OpResult TextureCache::GetTexture(const std::string& name, std::shared_ptr<GLTexture>& out,
                                  const uint8_t* png, size_t byteCount, const glm::vec2& position,
                                  const glm::vec2& size)
{
    if (FindLive(name, out))
        return OpResult::Ok();
    EngineLog("Texture '%s' not found in texture cache, creating one", name.c_str());

    DecodedPicture picture;
    OpResult result = DecodePNG(png, byteCount, 0, 0, picture);
    // A size of (0, 0) takes the whole picture; a size with only one zero side reaches CropPicture
    // and is refused there.
    if (result.success && (size.x != 0.0f || size.y != 0.0f))
        result = CropPicture(picture, position, size);
    if (result.success)
        result = MakeFromPicture(picture, out);
    // Entered even on failure: the entry is dead at once, so the next request
    // for the name tries again.
    Cache()[name] = out;
    return result;
}

OpResult TextureCache::GetTextureFromFile(const std::string& path, std::shared_ptr<GLTexture>& out,
                                          unsigned maxWidth, unsigned maxHeight)
{
    if (FindLive(path, out))
        return OpResult::Ok();
    EngineLog("Texture '%s' not found in texture cache, creating one", path.c_str());

    OpResult result = [&]() -> OpResult {
        // The size is checked before reading, so an oversized file is never loaded.
        uint64_t fileSize = 0;
        OpResult sized = GetFileSize(path, fileSize);
        if (!sized.success)
            return sized;
        if (fileSize >= MaxLogoFileBytes)
            return OpResult::Fail(path + ": File size must be less than 100 Kbytes");
        std::vector<uint8_t> bytes;
        OpResult read = ReadFile(path, bytes);
        if (!read.success)
            return OpResult::Fail(path + ": " + read.errorText);
        DecodedPicture picture;
        OpResult decoded = DecodePNG(bytes.data(), bytes.size(), maxWidth, maxHeight, picture);
        if (!decoded.success)
            return OpResult::Fail(path + ": " + decoded.errorText);
        // Decoded with the caller's limits; files are never cropped.
        return MakeFromPicture(picture, out);
    }();
    Cache()[path] = out;
    return result;
}

bool TextureCache::GetDynamicTexture(const std::string& name, std::shared_ptr<GLTexture>& out,
                                     int width, int height, bool mask)
{
    // Returns true when a live texture was found, its pixels as last written, and false when a new
    // one was made, whose contents are undefined until the caller uploads them.
    if (FindLive(name, out))
        return true;
    EngineLog("Dynamic texture '%s' not found in texture cache, creating one", name.c_str());
    auto texture = std::make_shared<GLTexture>();
    if (mask)
        texture->InitMask(width, height);
    else
        texture->Init(width, height, false, nullptr);
    out = texture;
    Cache()[name] = out;
    return false;
}

// Counts dead entries as well, until a lookup of their name removes them.
size_t TextureCache::EntryCount()
{
    return Cache().size();
}

} // namespace Quorin
