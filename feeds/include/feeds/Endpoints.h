// The hosts that the feeds fetch from, in one table.
//
// Every entry is a full base URL: the scheme ("http://" or "https://"), the
// host and, where needed, the port, with no path and no trailing slash, for
// example "https://radar.weather.gov". Each feed appends its own path and
// query to it, so the scheme of a host is decided here and nowhere else.
//
// The defaults come from the build (the ZEPHRA_ENDPOINT_* CMake cache
// variables); the program itself never changes them. Only tests call
// SetEndpointsForTesting, to point the feeds at servers on 127.0.0.1.
//
// Set the table before the first feed object or transfer exists. Feeds with a
// process-wide transfer keep the base address in it and recognise the start
// of a new batch by comparing the transfer's URL with the base address; a
// table changed after that would make them miss the start of a batch. The
// table is not locked: it must not change while a download runs.
#pragma once

#include <string>

struct Endpoints
{
    std::string dataServer; // the maker's data server ("/v4data.php" requests)
    std::string nwsText;    // NWS text products (zone forecasts, nowcasts)
    std::string radar;      // NWS radar mosaics
    std::string outlooks;   // CPC monthly outlooks
    std::string mesonet;    // mesonet daily summaries (precipitation)

    bool operator==(const Endpoints&) const = default;
};

// The table as the build made it.
Endpoints DefaultEndpoints();

// The table in force.
const Endpoints& GetEndpoints();

// Replaces the table in force (a trailing "/" of any entry is dropped).
// Tests only; see above for when it may be called.
void SetEndpointsForTesting(const Endpoints& endpoints);

// The data server's request bases: the login and the observations use the
// first, the point forecasts and the bulletins the second.
std::string DataServerTokenBase(); // <dataServer>/v4data.php?vtok=
std::string DataServerQueryBase(); // <dataServer>/v4data.php?
