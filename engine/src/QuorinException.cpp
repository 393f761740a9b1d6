/*
 * Logs fatal error text, then throws it as a QuorinException.
 */
#include "engine/QuorinException.h"

#include "EngineLog.h"

namespace Quorin
{

void FatalError(const std::string& text)
{
    EngineLog("Fatal Error: %s", text.c_str());
    throw QuorinException(text);
}

} // namespace Quorin
