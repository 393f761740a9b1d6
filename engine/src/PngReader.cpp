// PNG reading through libpng. Its errors unwind with longjmp: the jumps land
// in the two small functions that hold setjmp and own no C++ objects, so no
// destructor is ever skipped.
#include "engine/PngReader.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <png.h>

#include "engine/GLTexture.h"
#include "foundation/LargeBuffer.h"

namespace Quorin
{

namespace
{

// Deflate cannot expand data by more than this factor.
constexpr size_t MaxDeflateRatio = 1032;

// Ancillary chunks libpng keeps (texts, suggested palettes) for a picture:
// the program reads none of them, and each may inflate to the chunk limit.
constexpr png_uint_32 MaxKeptChunks = 8;

// The largest block libpng is given: a chunk read whole with the byte it
// ends it with. libpng's other blocks (a row of the widest picture at 16
// bits a channel, zlib's window) are smaller.
constexpr size_t MaxBlockBytes = PngMaxChunkBytes + 1;
static_assert(size_t(PngMaxPictureSide) * 8 + 64 <= MaxBlockBytes);

struct Reader
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    // A lower bound of the inflated image data: the rows of the whole
    // picture with their filter bytes (interlacing only adds to it).
    size_t rawBytes = 0;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count)
{
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (count > reader->size - reader->position)
        png_error(png, "unexpected end of data");
    std::memcpy(out, reader->data + reader->position, count);
    reader->position += count;
}

void OnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Warnings (unknown profiles and the like) change nothing of the pixels.
void OnWarning(png_structp, png_const_charp) {}

// libpng only warns of a chunk longer than its chunk limit, and then makes
// room for the whole announced length and zeroes it before it finds the
// data missing: 42 bytes announcing 1 GiB took 1 GiB and seconds. Such a
// block is refused here instead, and libpng skips the chunk or gives up on
// the picture.
png_voidp AllocateBlock(png_structp, png_alloc_size_t size)
{
    return size <= MaxBlockBytes ? std::malloc(size) : nullptr;
}

void FreeBlock(png_structp, png_voidp block)
{
    std::free(block);
}

bool ReadHeader(Reader& r)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_read_info(r.png, r.info);
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(r.png, r.info, &r.width, &r.height, &bitDepth, &colorType, &interlace, nullptr, nullptr);

    const size_t bitsPerPixel = static_cast<size_t>(bitDepth) * png_get_channels(r.png, r.info);
    const size_t rowBytes = 1 + (static_cast<size_t>(r.width) * bitsPerPixel + 7) / 8;
    if (r.height > std::numeric_limits<size_t>::max() / rowBytes)
        return false;
    r.rawBytes = rowBytes * r.height;

    // Whatever is stored becomes 8-bit RGBA, as lodepng makes it.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(r.png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(r.png);
    if (png_get_valid(r.png, r.info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(r.png);
    if (bitDepth == 16)
        png_set_strip_16(r.png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(r.png);
    png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
    if (interlace != PNG_INTERLACE_NONE)
        png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    return png_get_rowbytes(r.png, r.info) == static_cast<size_t>(r.width) * 4;
}

bool ReadRows(Reader& r, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_read_image(r.png, rows);
    png_read_end(r.png, nullptr);
    return true;
}

} // namespace

bool ReadPNG(const uint8_t* png, size_t byteCount, DecodedPicture& out)
{
    if (png == nullptr || byteCount < 8 || png_sig_cmp(png, 0, 8) != 0)
        return false;
    Reader reader;
    reader.data = png;
    reader.size = byteCount;
    reader.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, &OnError, &OnWarning, nullptr,
                                          &AllocateBlock, &FreeBlock);
    if (reader.png == nullptr)
        return false;
    png_set_user_limits(reader.png, PngMaxPictureSide, PngMaxPictureSide);
    png_set_chunk_malloc_max(reader.png, PngMaxChunkBytes);
    png_set_chunk_cache_max(reader.png, MaxKeptChunks);
    reader.info = png_create_info_struct(reader.png);
    bool ok = reader.info != nullptr;
    if (ok)
    {
        png_set_read_fn(reader.png, &reader, &ReadBytes);
        // A damaged chunk of any kind fails the picture, as lodepng would.
        png_set_crc_action(reader.png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
        ok = ReadHeader(reader) && reader.rawBytes / MaxDeflateRatio <= byteCount;
    }
    if (ok)
    {
        const size_t rowBytes = static_cast<size_t>(reader.width) * 4;
        std::vector<uint8_t> pixels;
        SizeLargeBuffer(pixels, rowBytes * reader.height);
        std::vector<png_bytep> rows(reader.height);
        for (png_uint_32 y = 0; y < reader.height; ++y)
            rows[y] = pixels.data() + rowBytes * y;
        ok = ReadRows(reader, rows.data());
        if (ok)
        {
            out.width = reader.width;
            out.height = reader.height;
            out.pixels = std::move(pixels);
        }
    }
    png_destroy_read_struct(&reader.png, reader.info != nullptr ? &reader.info : nullptr, nullptr);
    return ok;
}

} // namespace Quorin
