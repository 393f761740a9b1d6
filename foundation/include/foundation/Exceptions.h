// The program's own exception family.
#pragma once

#include <stdexcept>
#include <string>

// Root of the program's exception family: a handler for it also catches every type the macro below
// declares, and what() gives back the constructor's message.
class ZephraException : public std::runtime_error
{
public:
    explicit ZephraException(const std::string& message) : std::runtime_error(message) {}
    explicit ZephraException(const char* message) : std::runtime_error(message) {}
};

// Declares an empty subclass that inherits both message constructors; each use supplies the
// closing semicolon, and the macro is undefined after the list.
#define ZEPHRA_DERIVED_EXCEPTION(Name)                                        \
    class Name : public ZephraException                                       \
    {                                                                         \
    public:                                                                   \
        using ZephraException::ZephraException;                               \
    }

ZEPHRA_DERIVED_EXCEPTION(SegmentException);
ZEPHRA_DERIVED_EXCEPTION(InvalidCCIconException);
ZEPHRA_DERIVED_EXCEPTION(RadarException);
ZEPHRA_DERIVED_EXCEPTION(GifException);
ZEPHRA_DERIVED_EXCEPTION(NWSForecastException);

#undef ZEPHRA_DERIVED_EXCEPTION
