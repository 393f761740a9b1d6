// The command line of zephra-sampleserver. The address to listen on comes
// from the build's data-server endpoint unless the command line names
// another.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sampledata {

struct SampleServerOptions
{
    std::string host;
    int port = 0; // 0: any free port
    // Stop by itself after this many seconds (tests).
    std::optional<int64_t> quitAfterSeconds;
    // Sample bulletins for this zone ("IAZ060", or "any"); none when unset.
    std::optional<std::string> bulletinZone;
    // Only tell whether something listens on the address.
    bool probe = false;
    bool help = false;
};

// Host and port of an endpoint "http://host[:port]" (an IPv6 host in
// brackets; port 80 when none is given). False, with the reason, for anything
// else: the sample server speaks plain HTTP only.
bool ParseEndpoint(const std::string& url, std::string& host, int& port, std::string& error);

// The options of the arguments after the program name, starting from the
// endpoint's address. False, with the reason, on a bad argument.
bool ParseOptions(const std::vector<std::string>& arguments, const std::string& endpoint,
                  SampleServerOptions& options, std::string& error);

// The text of --help.
std::string UsageText(const std::string& endpoint);

} // namespace sampledata
