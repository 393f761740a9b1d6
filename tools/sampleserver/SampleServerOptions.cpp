#include "SampleServerOptions.h"

#include <cctype>
#include <charconv>

#include "SampleBulletins.h"

namespace sampledata {

namespace {

// Reads text as a base-10 integer within low..high inclusive. Empty text, trailing characters and
// out-of-range values all fail: "8080x" fails because the parse stops before end, and "0" fails
// when low is 1.
bool ParseWhole(const std::string& text, int64_t low, int64_t high, int64_t& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end && value >= low && value <= high;
}

} // namespace

bool ParseEndpoint(const std::string& url, std::string& host, int& port, std::string& error)
{
    const std::string scheme = "http://";
    if (url.compare(0, scheme.size(), scheme) != 0)
    {
        error = "the data-server endpoint '" + url + "' is not a plain http:// address";
        return false;
    }
    std::string rest = url.substr(scheme.size());
    while (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    std::string portText;
    // A bracketed IPv6 host keeps its colons. "[::1]:9000" gives host "::1" and port text "9000",
    // and "[::1]" alone gives port 80.
    if (!rest.empty() && rest.front() == '[')
    {
        const size_t close = rest.find(']');
        if (close == std::string::npos)
        {
            error = "the data-server endpoint '" + url + "' has an unclosed '['";
            return false;
        }
        host = rest.substr(1, close - 1);
        if (close + 1 < rest.size())
        {
            if (rest[close + 1] != ':')
            {
                error = "the data-server endpoint '" + url + "' has text after its host";
                return false;
            }
            portText = rest.substr(close + 2);
        }
        else
        {
            portText = "80";
        }
    }
    else
    {
        // Without brackets the first colon splits host from port. An unbracketed "::1" therefore
        // leaves an empty host and is refused below.
        const size_t colon = rest.find(':');
        host = rest.substr(0, colon);
        portText = colon == std::string::npos ? "80" : rest.substr(colon + 1);
    }
    int64_t number = 0;
    // These characters catch a path, query, fragment, user part or space that was left in the
    // host.
    if (host.empty() || host.find_first_of("/?#@ ") != std::string::npos)
    {
        error = "the data-server endpoint '" + url + "' has no usable host";
        return false;
    }
    // The endpoint's port must be 1 to 65535, unlike --port, which also takes 0.
    if (!ParseWhole(portText, 1, 65535, number))
    {
        error = "the data-server endpoint '" + url + "' has no usable port";
        return false;
    }
    port = static_cast<int>(number);
    return true;
}

bool ParseOptions(const std::vector<std::string>& arguments, const std::string& endpoint,
                  SampleServerOptions& options, std::string& error)
{
    // Resetting first means no field from an earlier call carries over. The endpoint's error is
    // only kept here; it is reported after the loop if it still matters.
    options = SampleServerOptions();
    std::string endpointError;
    const bool endpointUsable = ParseEndpoint(endpoint, options.host, options.port, endpointError);
    bool hostGiven = false;
    bool portGiven = false;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        // Consumes the following argument by advancing i, so the loop does not read it again as an
        // option. At the end of the list, it sets the error instead.
        const auto value = [&](std::string& out) {
            if (i + 1 >= arguments.size())
            {
                error = argument + " needs a value";
                return false;
            }
            out = arguments[++i];
            return true;
        };
        std::string text;
        int64_t number = 0;
        if (argument == "--help" || argument == "-h")
        {
            options.help = true;
        }
        else if (argument == "--probe")
        {
            options.probe = true;
        }
        else if (argument == "--address")
        {
            if (!value(options.host))
                return false;
            if (options.host.empty())
            {
                error = "--address needs a host";
                return false;
            }
            hostGiven = true;
        }
        else if (argument == "--port")
        {
            if (!value(text))
                return false;
            if (!ParseWhole(text, 0, 65535, number))
            {
                error = "--port needs a port number from 0 to 65535, not '" + text + "'";
                return false;
            }
            options.port = static_cast<int>(number);
            portGiven = true;
        }
        else if (argument == "--quit-after")
        {
            if (!value(text))
                return false;
            // The limit is one year in seconds: 86400 × 365 = 31,536,000.
            if (!ParseWhole(text, 1, 86400 * 365, number))
            {
                error = "--quit-after needs a whole number of seconds above 0, not '" + text + "'";
                return false;
            }
            options.quitAfterSeconds = number;
        }
        else if (argument == "--bulletins")
        {
            if (!value(text))
                return false;
            if (!IsBulletinZone(text))
            {
                error = "--bulletins needs a zone such as IAZ060 (state, Z, zone number) or 'any', not '" + text +
                        "'";
                return false;
            }
            options.bulletinZone = text;
        }
        else
        {
            error = "unknown argument '" + argument + "' (see --help)";
            return false;
        }
    }
    // The build's endpoint matters only for what the command line leaves out.
    if (!endpointUsable && !options.help && !(hostGiven && portGiven))
    {
        // With a bad endpoint, "--port 9000" alone still fails, because the host would have come
        // from the endpoint. "--help" alone succeeds.
        error = endpointError + "; name the address with --address and --port";
        return false;
    }
    // Only --port 0 can leave the port at 0 here, since an endpoint's port is at least 1.
    if (options.probe && options.port == 0)
    {
        error = "--probe needs a port";
        return false;
    }
    return true;
}

// The endpoint is built into the text, so --help shows the default address.
std::string UsageText(const std::string& endpoint)
{
    return "Usage: zephra-sampleserver [options]\n"
           "\n"
           "Answers the program's data-server requests (login, observations, forecasts,\n"
           "warning bulletins) with made-up sample data, so that the program shows a\n"
           "broadcast without a network. Logs one line per request to standard output.\n"
           "Listens on the build's data-server address (" +
           endpoint +
           ")\nunless told otherwise.\n"
           "\n"
           "  --address HOST      listen on HOST instead\n"
           "  --port N            listen on port N instead (0: any free port)\n"
           "  --bulletins ZONE    answer bulletin requests for ZONE (such as IAZ060, or\n"
           "                      'any') with a sample warning and a sample statement\n"
           "                      each quarter of an hour; without it, with none\n"
           "  --quit-after S      stop after S seconds\n"
           "  --probe             only tell whether something listens on the address\n"
           "                      (exit status 0 when it does, 1 when not)\n"
           "  --help              this text\n";
}

} // namespace sampledata
