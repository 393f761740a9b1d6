// Shape checks of the location codes that the feeds put into request
// addresses and bodies. The codes come from the locale (a file the user may
// have edited or received); a code of the wrong shape could change the
// request it is put into, so it is refused before any request is built.
#pragma once

#include <string>

namespace location_codes {

// Observing-station identifier: exactly 4 letters or digits ("KBOS", "K1V4").
bool IsStationId(const std::string& text);
// State code: exactly 2 letters ("MA").
bool IsStateCode(const std::string& text);
// NWS forecast office (county warning area): exactly 3 letters ("BOX").
bool IsOfficeCode(const std::string& text);
// NWS zone number: exactly 3 digits ("005").
bool IsZoneNumber(const std::string& text);
// FIPS county number: exactly 3 digits ("025").
bool IsCountyNumber(const std::string& text);

// A code as it may appear in a log line or an error text: at most 16
// characters, control characters shown as "?"; with markCut, "..." follows a
// code that was cut.
std::string Printable(const std::string& code, bool markCut);

} // namespace location_codes
