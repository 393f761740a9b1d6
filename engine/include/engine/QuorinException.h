// The engine's error type and its fatal-error path.
#pragma once

#include <stdexcept>
#include <string>

namespace Quorin
{

// The engine's own error: a runtime error that carries only its message.
class QuorinException : public std::runtime_error
{
public:
    explicit QuorinException(const std::string& message) : std::runtime_error(message) {}
    explicit QuorinException(const char* message) : std::runtime_error(message) {}
};

// Failures of the sound system as a whole.
class SoundEngineException : public QuorinException
{
public:
    using QuorinException::QuorinException;
};

// Failures of reading or recognising a sound file; a kind of sound-system
// failure, so catching SoundEngineException catches these too.
class SoundFileException : public SoundEngineException
{
public:
    using SoundEngineException::SoundEngineException;
};

// Logs "Fatal Error: %s" with the text through LogCallback, then throws
// QuorinException with the text.
[[noreturn]] void FatalError(const std::string& text);

} // namespace Quorin
