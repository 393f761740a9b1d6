// The saved form of a position (glm::vec2: x longitude, y latitude) in the
// program's archives: its two floats, x first. Like every versioned type, the
// class version (0) is written once per archive, before the first vec2.
// Integer vectors (glm::ivec2: pixel offsets) likewise: x then y as signed
// 32-bit values, with their own class version (0) before the first one.
//
// Every archive that holds a vec2 (shape databases, outlook polygons, the
// locale's cities) includes this header, so there is one form for all.
#pragma once

#include <cstdint>

#include <cereal/cereal.hpp>
#include <glm/vec2.hpp>
#include <glm/ext/vector_int2.hpp>

namespace glm {

template <class Archive>
void serialize(Archive& archive, glm::vec2& value, const std::uint32_t /*version*/)
{
    archive(value.x, value.y);
}

template <class Archive>
void serialize(Archive& archive, glm::ivec2& value, const std::uint32_t /*version*/)
{
    archive(value.x, value.y);
}

} // namespace glm

CEREAL_CLASS_VERSION(glm::vec2, 0);
CEREAL_CLASS_VERSION(glm::ivec2, 0);
