// Test helper: the message of the exception that an action throws.
#pragma once

#include <string>

#include "engine/QuorinException.h"

namespace EngineTest
{

// The what() of the exception of type E that the action throws, or
// "<nothing thrown>" when it returns.
template <typename E = Quorin::QuorinException, typename Action>
std::string ThrownText(Action&& action)
{
    try
    {
        action();
    }
    catch (const E& e)
    {
        return e.what();
    }
    return "<nothing thrown>";
}

} // namespace EngineTest
