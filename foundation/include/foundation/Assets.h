// Records of archive content handed to the engine: a bitmap font and a sound.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A deciphered archive entry, shared by everyone who uses it.
using SharedBytes = std::shared_ptr<std::vector<uint8_t>>;

// A bitmap font: its PNG picture and its glyph table (16-byte records).
struct FontAsset
{
    std::string name;           // the font name as asked, e.g. "tarnixa"
    SharedBytes picture;        // "fonts/" + name
    uint64_t pictureSize = 0;
    SharedBytes glyphTable;     // "fonts/" + name + "-bin"
    uint64_t glyphTableSize = 0;
};

// A sound file held in memory; the sound made from it keeps the bytes alive.
struct AudioAsset
{
    SharedBytes bytes;          // "Audio/" + name
    uint64_t size = 0;
};
