// Shared pieces of the fuzz targets: the set-up every target makes once, the
// split of an input into a few choices and a body, the injection of a
// data-server reply into a transfer, signed so that the feed's digest check
// passes and the input reaches the decoder behind it, a settings payload
// saved in memory, and the report of a broken invariant.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <cryptopp/secblock.h>

#include "feeds/Auth.h"
#include "feeds/Endpoints.h"
#include "feeds/HMACArchive.h"
#include "feeds/WebDownload.h"
#include "foundation/Crypto.h"
#include "foundation/Log.h"

namespace fuzzing
{

// Silences the log (a feed logs a line or more per input) and points every
// server address at the discard port of the loopback, so that nothing a
// target does could reach the network.
inline void QuietSetUp()
{
    LogMuted() = true;
    static const char* const nowhere = "http://127.0.0.1:9";
    SetEndpointsForTesting(Endpoints{nowhere, nowhere, nowhere, nowhere, nowhere});
}

// Ends the run with a crash report: an invariant that the code promises
// does not hold for this input.
[[noreturn]] inline void Broken(const char* what)
{
    std::fprintf(stderr, "Invariant broken: %s\n", what);
    std::abort();
}

// Reads an input front to back: single bytes for the target's choices (0
// when the input has run out), then the rest as the body.
class InputReader
{
public:
    InputReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint8_t Byte()
    {
        return m_position < m_size ? m_data[m_position++] : 0;
    }

    std::vector<uint8_t> RestBytes()
    {
        std::vector<uint8_t> rest(m_data + m_position, m_data + m_size);
        m_position = m_size;
        return rest;
    }

    std::string RestText()
    {
        std::string rest(reinterpret_cast<const char*>(m_data) + m_position, m_size - m_position);
        m_position = m_size;
        return rest;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

// The input as a text transfer hands it to a feed: without carriage returns.
inline std::string DownloadedText(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// Gives the key block a fixed content, as the request that the reply answers
// would have.
inline void SetFixedKey(CryptoPP::SecByteBlock& key)
{
    key.CleanNew(Auth::KeySize);
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<uint8_t>(0x5a ^ i);
}

// Makes the transfer look finished with status 200 and the body followed by
// its digest under the key, as the data server signs its replies; an empty
// body stands for a reply without a single byte (no digest either), as a
// broken server or proxy sends it. A reply that the transfer counts as
// failed must say why in its error text, which the feeds log.
inline void InjectSignedReply(WebDownload& transfer, const std::vector<uint8_t>& body,
                              const CryptoPP::SecByteBlock& key)
{
    auto reply = std::make_shared<std::vector<uint8_t>>(body);
    if (!body.empty())
    {
        reply->resize(body.size() + Auth::DigestSize);
        ComputeHMACWithKey(body.data(), body.size(), reply->data() + body.size(), key);
    }

    {
        std::lock_guard<std::mutex> lock(transfer.m_mutex);
        transfer.m_mode = WebDownload::ModeBinary;
        transfer.m_binary = reply;
        transfer.m_httpCode = 200;
        transfer.m_curlCode = 0;
        transfer.m_bytesReceived = reply->size();
        transfer.m_overLimit = false;
        transfer.m_receiving = false;
        transfer.m_done = true;
    }
    if (!transfer.Succeeded() && transfer.GetErrorText() == "No error")
        Broken("a failed transfer says \"No error\"");
}

// The payload that SaveHMACArchive would write for the object, in memory.
template <class T>
std::vector<uint8_t> SavePayload(const T& object)
{
    std::ostringstream stream(std::ios::binary);
    {
        cereal::PortableBinaryOutputArchive archive(stream);
        GuardedArchiveForm<T>::Save(archive, object);
    }
    const std::string bytes = stream.str();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace fuzzing
