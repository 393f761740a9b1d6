// Reading texts, lists and flags from binary archives without trusting the
// lengths, counts and bytes stored in them.
//
// A server reply or a settings file holds a 64-bit length before every text
// and a 64-bit count before every list. The archive library's own readers
// allocate that much at once, so one damaged length would ask for gigabytes
// (or more than can exist) before the missing bytes are noticed. These readers
// grow the text or list only as far as bytes actually arrive: a length or
// count that runs past the end of the input fails with the archive library's
// usual "Failed to read ..." error after at most one chunk of memory.
//
// A saved boolean is one byte. The library reads it straight into a bool,
// which may hold only 0 or 1: any other byte from a damaged file or a hostile
// server would be undefined behaviour. LoadBool reads the byte and refuses
// the others.
//
// Shared pointers of every kind share one numbering in an archive, and the
// library hands a repeated number back as whatever kind the reader asks for:
// a damaged file could make a song of a season. LoadTracked marks each object
// it makes with its kind and refuses a number that names another kind.
//
// The written form is unchanged: texts, lists and flags are saved with the
// library's ordinary functions, and these readers read exactly that form.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <cereal/access.hpp>
#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>

namespace archive_reading {

// Texts up to this size are read in one piece, exactly as the library does.
inline constexpr size_t TextChunk = 64 * 1024;
// The most list elements reserved ahead of reading them.
inline constexpr size_t ListReserve = 64;

// Reads a text in the library's form: 64-bit length, then the bytes.
template <class Archive>
void LoadText(Archive& archive, std::string& text)
{
    if constexpr (cereal::traits::is_input_serializable<cereal::BinaryData<char>, Archive>::value)
    {
        cereal::size_type size = 0;
        archive(cereal::make_size_tag(size));
        text.clear();
        uint64_t left = static_cast<uint64_t>(size);
        while (left > 0)
        {
            const size_t piece = static_cast<size_t>(std::min<uint64_t>(left, TextChunk));
            const size_t at = text.size();
            text.resize(at + piece);
            archive(cereal::binary_data(text.data() + at, piece));
            left -= piece;
        }
    }
    else
    {
        archive(text);
    }
}

// Reads a boolean saved as one byte; a byte other than 0 or 1 fails the load.
template <class Archive>
void LoadBool(Archive& archive, bool& value)
{
    uint8_t byte = 0;
    archive(byte);
    if (byte > 1)
        throw cereal::Exception("Invalid boolean byte " + std::to_string(byte));
    value = byte != 0;
}

// Reads a count in the library's size form (64-bit in binary archives).
template <class Archive>
uint64_t LoadCount(Archive& archive)
{
    cereal::size_type count = 0;
    archive(cereal::make_size_tag(count));
    return static_cast<uint64_t>(count);
}

// Reads a list in the library's form: 64-bit count, then the elements, each
// read by loadOne(archive, element) into a default-constructed element.
template <class Archive, class Element, class LoadOne>
void LoadList(Archive& archive, std::vector<Element>& list, LoadOne loadOne)
{
    const uint64_t count = LoadCount(archive);
    list.clear();
    list.reserve(static_cast<size_t>(std::min<uint64_t>(count, ListReserve)));
    for (uint64_t i = 0; i < count; ++i)
    {
        list.emplace_back();
        try
        {
            loadOne(archive, list.back());
        }
        catch (...)
        {
            // Not half an element: what was read before the failure stays.
            list.pop_back();
            throw;
        }
    }
}

// The same for elements that the archive reads on its own.
template <class Archive, class Element>
void LoadList(Archive& archive, std::vector<Element>& list)
{
    LoadList(archive, list, [](Archive& in, Element& element) { in(element); });
}

// The deleter of the objects LoadTracked makes, which tells their kind.
template <class T>
struct TrackedKind
{
    void operator()(T* object) const { delete object; }
};

// Reads a shared pointer in the library's form (0 for none, a new number with
// the object after it, or the number of an object read before).
template <class Archive, class T>
void LoadTracked(Archive& archive, std::shared_ptr<T>& pointer)
{
    constexpr std::uint32_t NewObject = 0x80000000u;
    std::uint32_t id = 0;
    archive(id);
    if (id == 0)
    {
        pointer.reset();
        return;
    }
    if ((id & NewObject) != 0)
    {
        std::shared_ptr<T> made(cereal::access::construct<T>(), TrackedKind<T>{});
        archive.registerSharedPointer(id, made);
        archive(*made);
        pointer = std::move(made);
        return;
    }
    const std::shared_ptr<void> known = archive.getSharedPointer(id);
    if (std::get_deleter<TrackedKind<T>>(known) == nullptr)
        throw cereal::Exception("object " + std::to_string(id) + " is named as an object of another kind");
    pointer = std::static_pointer_cast<T>(known);
}

} // namespace archive_reading
