// The fast way to read a PNG picture: libpng, straight into the picture's
// own pixel buffer. It inflates with zlib row by row, so a large picture
// costs one buffer of fresh memory instead of lodepng's three, which is most
// of the time the intro's picture sheets take to decode.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quorin
{

struct DecodedPicture;

// What reading a PNG may take, with libpng and with lodepng alike. Both
// readers are handed the user's logo file as well as the archive's pictures.
//
// The largest pictures the program reads are the intro's two sheets, 1750 x
// 1680 (map tiles are 800 x 600, a logo at most 115 x 90). A side of 4096
// leaves room for larger sheets and keeps a decoded picture within 64 MiB;
// a larger one is refused before its pixels are made.
constexpr unsigned PngMaxPictureSide = 4096;
// The longest chunk either reader reads whole, and the most that the chunk
// inflates to. The longest chunk the program uses is a full palette (768
// bytes); a transparency chunk is shorter still. What else a picture may
// carry (colour profiles, texts, suggested palettes) the program never
// uses, and a drawing program's run to some tens of kilobytes: libpng skips
// a longer one, lodepng refuses a longer colour profile and reads no texts.
constexpr size_t PngMaxChunkBytes = 256 * 1024;

// Decodes any PNG to 8-bit RGBA, top row first, as lodepng does (no gamma
// correction; 16-bit samples keep their high byte). False, with out
// untouched, when libpng refuses the bytes, the picture is over the side
// limit or the header claims more pixels than the data could inflate to;
// the caller then decodes them with lodepng, whose error texts are the ones
// the program reports.
bool ReadPNG(const uint8_t* png, size_t byteCount, DecodedPicture& out);

} // namespace Quorin
