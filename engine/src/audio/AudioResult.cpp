/*
 * Turns audio result codes into English messages by searching one table in order. A code that is
 * not in the table gets a fixed "Unknown error." text.
 */
#include "engine/audio/AudioResult.h"

#include <cstddef>

namespace Quorin::Audio
{

namespace
{

// The texts are string literals, so the pointers handed out live for the whole program and are
// never freed.
struct ResultEntry
{
    int code;
    const char* text;
};

// The one table of result texts.
constexpr ResultEntry ResultTexts[] = {
    {ResultOk, "No error."},
    {ErrInvalidParam, "An invalid argument was passed."},
    {ErrInvalidHandle, "The sound or channel is no longer valid."},
    {ErrNotInitialized, "The sound system has not been initialised."},
    {ErrAlreadyInitialized, "The sound system is already initialised."},
    {ErrOutput, "The audio output could not be started."},
    {ErrNoFreeChannel, "All channels are in use."},
    {ErrOutOfMemory, "Not enough memory."},
    {ErrInvalidPosition, "The position lies outside the sound."},
    {ErrFileNotFound, "The file was not found."},
    {ErrFileRead, "The file could not be read."},
    {ErrFileFormat, "The file is not in a supported sound format."},
    {ErrFileBad, "The file is damaged."},
    {ErrFileEof, "The file ended too early."},
    {ErrFileSeek, "The file does not allow seeking."},
};

} // namespace

const char* ResultText(int result)
{
    // Linear scan in table order: if a code appeared twice, the first text would win.
    for (const ResultEntry& entry : ResultTexts)
    {
        if (entry.code == result)
            return entry.text;
    }
    return "Unknown error.";
}

} // namespace Quorin::Audio
