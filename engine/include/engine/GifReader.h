// A GIF picture held in memory, decoded whole with giflib: its colour tables,
// the choice of one of its images, and 8-bit RGBA pixels of a rectangle of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "foundation/Color.h"

namespace Quorin
{

class GifReader
{
public:
    // Largest picture that a reader accepts: the radar mosaics are a few
    // thousand pixels a side, so anything beyond this is a damaged or hostile
    // file. Checked against every image's declared size, and MaxPixels also
    // against the sum over all images of the file (giflib decodes every one
    // of them), before giflib allocates any pixels.
    static constexpr uint32_t MaxSide = 16384;
    static constexpr uint64_t MaxPixels = uint64_t(1) << 27; // 134,217,728
    // giflib keeps every sub-block of every extension (comments, application
    // data) as a block of its own, tens of bytes each however short: more
    // than this many in a file, which no real picture has, are refused.
    static constexpr uint32_t MaxExtensionBlocks = 65536;

    // A caller's own bounds, narrower than the reader's: the widest and
    // tallest image, and the most pixels of all images together.
    struct Limits
    {
        uint32_t maxWidth = MaxSide;
        uint32_t maxHeight = MaxSide;
        uint64_t maxPixels = MaxPixels;
    };

    // Opens and decodes the whole GIF in the bytes, which must outlive the
    // reader and stay unchanged. Selects image 0. Throws GifException, also
    // for a picture beyond the limits (checked before anything is decoded).
    explicit GifReader(const std::vector<uint8_t>* bytes);
    GifReader(const std::vector<uint8_t>* bytes, const Limits& limits);
    ~GifReader();

    GifReader(const GifReader&) = delete;
    GifReader& operator=(const GifReader&) = delete;

    // giflib's input function over the source bytes.
    static int ReadCallback(GifFileType* handle, GifByteType* destination, int length);

    // Makes the image the selected one; an index beyond the images changes nothing.
    void SelectImage(uint8_t index);

    // Width and height of the selected image in pixels.
    glm::vec2 GetSize() const;
    // Width and height of the picture (the GIF's logical screen) in pixels.
    glm::vec2 GetScreenSize() const;
    // Where the selected image's top-left pixel lies on the screen.
    glm::vec2 GetPosition() const;

    std::vector<RGBAColor> GetGlobalColorMap() const;
    std::vector<RGBAColor> GetLocalColorMap() const;
    void SetGlobalColorMap(const std::vector<RGBAColor>& colors);
    void SetLocalColorMap(const std::vector<RGBAColor>& colors);

    // Decodes the rectangle (x, y, width, height in pixels of the selected
    // image; a width or height of 0 means up to that edge) into rows of RGBA
    // bytes. Pixels of the transparent index, and with a palette every colour
    // not in it, get alpha 0. The rectangle is narrowed to the picture and the
    // origin and size actually decoded are written back into it.
    void DecodeRGBA(std::vector<uint8_t>& rgbaOut, glm::vec4& rect,
                    const std::vector<RGBAColor>* palette);

    std::string GetErrorString() const;

    // Debugging prints to standard output.
    static void PrintColorMap(const ColorMapObject* map);
    void PrintLocalColorMap() const;
    void PrintGlobalColorMap() const;

private:
    static std::vector<RGBAColor> ToColors(const ColorMapObject* map);
    static void FromColors(ColorMapObject* map, const std::vector<RGBAColor>& colors);
    void CheckDeclaredSizes(const Limits& limits) const;
    void CloseHandle();

    GifFileType* m_handle = nullptr;
    GraphicsControlBlock m_gcb{};
    ColorMapObject* m_globalColorMap = nullptr;
    ColorMapObject* m_localColorMap = nullptr;
    int m_imageIndex = 0;
    int m_error = 0;
    const std::vector<uint8_t>* m_source = nullptr;
    const uint8_t* m_readPosition = nullptr;
};

} // namespace Quorin
