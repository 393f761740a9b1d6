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

// Decodes any PNG to 8-bit RGBA, top row first, as lodepng does (no gamma
// correction; 16-bit samples keep their high byte). False, with out
// untouched, when libpng refuses the bytes or the header claims more pixels
// than the data could inflate to; the caller then decodes them with lodepng,
// whose error texts are the ones the program reports.
bool ReadPNG(const uint8_t* png, size_t byteCount, DecodedPicture& out);

} // namespace Quorin
