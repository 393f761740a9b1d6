// Result codes of the engine's sound layer and their texts.
#pragma once

namespace Quorin::Audio
{

// Every operation of the sound layer answers one of these. The numbers are
// stable: callers may keep them (for example as a pending failure) and turn
// them into text later.
enum Result : int
{
    ResultOk = 0,

    // Failures of the sound system itself.
    ErrInvalidParam = 1,
    ErrInvalidHandle = 2,
    ErrNotInitialized = 3,
    ErrAlreadyInitialized = 4,
    ErrOutput = 5,
    ErrNoFreeChannel = 6,
    ErrOutOfMemory = 7,
    ErrInvalidPosition = 8,

    // Failures of reading or recognising a sound file (FirstFileError to
    // LastFileError).
    ErrFileNotFound = 10,
    ErrFileRead = 11,
    ErrFileFormat = 12,
    ErrFileBad = 13,
    ErrFileEof = 14,
    ErrFileSeek = 15,
};

constexpr int FirstFileError = ErrFileNotFound;
constexpr int LastFileError = ErrFileSeek;

// True for the codes that mean a sound file could not be read or recognised.
constexpr bool IsFileError(int result)
{
    return result >= FirstFileError && result <= LastFileError;
}

// The short English text of a result; "Unknown error." for any value that is
// not one of the codes above.
const char* ResultText(int result);

} // namespace Quorin::Audio
