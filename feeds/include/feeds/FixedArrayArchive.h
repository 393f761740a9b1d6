// The saved form of fixed byte arrays in the program's archives: city names,
// the extended forecast title, season and playlist entry names, crawl
// messages, song paths and the home city's codes digest. An array is written
// whole, as raw bytes.
//
// Raw bytes whatever the archive's byte-order flag: the portable archive
// swaps each element of binary data by the element's size, and for a whole
// array passed as one element that size is the array's, so a file that asks
// for swapping would come back with every name reversed. Passing the first
// element's address makes the element one byte, which is never swapped.
//
// A character array read from outside also becomes a clean text (see
// TerminateChars): it ends at its first NUL and is zero after it, so the
// same name always has the same bytes, in fingerprints and when saved again.
#pragma once

#include <cstddef>

#include <cereal/cereal.hpp>

#include "foundation/Text.h"

namespace fixed_array {

template <class Archive, class Byte, size_t Size>
void Save(Archive& archive, const Byte (&array)[Size])
{
    static_assert(sizeof(Byte) == 1, "fixed arrays are saved as raw bytes");
    archive(cereal::binary_data(&array[0], Size));
}

// Reads the bytes exactly as stored.
template <class Archive, class Byte, size_t Size>
void Load(Archive& archive, Byte (&array)[Size])
{
    static_assert(sizeof(Byte) == 1, "fixed arrays are saved as raw bytes");
    archive(cereal::binary_data(&array[0], Size));
}

// Reads the bytes and makes them a clean text.
template <class Archive, size_t Size>
void LoadText(Archive& archive, char (&text)[Size])
{
    Load(archive, text);
    TerminateChars(text, Size);
}

} // namespace fixed_array
