// A static file server on 127.0.0.1 for the feeds that fetch plain files (the
// NWS text products and the like).
//
// Each path is served from a text held in memory, set directly or read from a
// fixture file; any other path is answered 404. Faults on demand: an HTTP
// error status for one path or for every path. Every request is recorded, so
// tests can tell that a feed sent nothing. All settings may be changed while
// the server runs.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class StaticServer
{
public:
    StaticServer();
    ~StaticServer();
    StaticServer(const StaticServer&) = delete;
    StaticServer& operator=(const StaticServer&) = delete;

    // Binds 127.0.0.1 on an ephemeral port and serves on its own thread.
    void Start();
    // Stops serving. Called by the destructor.
    void Stop();
    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    std::string BaseUrl() const;

    // Serves the text at the path (as sent, without a query), status 200.
    void SetText(const std::string& path, std::string body);
    // Serves the bytes of a file, read now; throws std::runtime_error when it
    // cannot be read.
    void SetFile(const std::string& path, const std::string& filePath);
    void Remove(const std::string& path);
    void RemoveAll();

    // Answers the path (or, with SetHttpErrorForAll, every path) with the
    // status and a short body instead; 0 clears it.
    void SetHttpError(const std::string& path, int status);
    void SetHttpErrorForAll(int status);
    void ClearFaults();

    // The targets requested so far, in order.
    std::vector<std::string> Requests() const;
    size_t RequestCount() const;
    void ClearRequests();

    // The bytes of a file (throws std::runtime_error when it cannot be read).
    static std::string ReadFileText(const std::string& filePath);

private:
    struct Impl;

    std::unique_ptr<Impl> m_impl;
    std::thread m_thread;
    int m_port = 0;

    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_texts;
    std::map<std::string, int> m_errors;
    int m_errorForAll = 0;
    std::vector<std::string> m_requests;
};

} // namespace testsupport
