/*
 * Keeps one process-wide table of server base addresses, filled from built-in defaults on first
 * use. Tests may replace the table, and the data server's request prefixes are built from it.
 */
#include "feeds/Endpoints.h"

#include "EndpointDefaults.h"

namespace {

Endpoints& Table()
{
    // A function-local static is initialised once, on the first call, and that initialisation is
    // thread-safe.
    static Endpoints table = DefaultEndpoints();
    return table;
}

std::string WithoutTrailingSlash(std::string url)
{
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

} // namespace

Endpoints DefaultEndpoints()
{
    Endpoints endpoints;
    endpoints.dataServer = EndpointDefaults::DataServer;
    endpoints.nwsText = EndpointDefaults::NwsText;
    endpoints.radar = EndpointDefaults::Radar;
    endpoints.outlooks = EndpointDefaults::Outlooks;
    endpoints.mesonet = EndpointDefaults::Mesonet;
    return endpoints;
}

const Endpoints& GetEndpoints()
{
    return Table();
}

void SetEndpointsForTesting(const Endpoints& endpoints)
{
    Endpoints& table = Table();
    // Trailing slashes are stripped, so appending a path that begins with '/' never gives a
    // doubled slash.
    table.dataServer = WithoutTrailingSlash(endpoints.dataServer);
    table.nwsText = WithoutTrailingSlash(endpoints.nwsText);
    table.radar = WithoutTrailingSlash(endpoints.radar);
    table.outlooks = WithoutTrailingSlash(endpoints.outlooks);
    table.mesonet = WithoutTrailingSlash(endpoints.mesonet);
}

std::string DataServerTokenBase()
{
    return GetEndpoints().dataServer + "/v4data.php?vtok=";
}

std::string DataServerQueryBase()
{
    return GetEndpoints().dataServer + "/v4data.php?";
}
