// A server on 127.0.0.1 that never answers: it accepts every connection and
// reads what comes, but sends nothing back, so a transfer to it stalls until
// its own time-out (or until the client gives up). For the tests of what the
// program does while its servers are unreachable.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class SilentServer
{
public:
    SilentServer() = default;
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    // Binds 127.0.0.1 on an ephemeral port and accepts on its own thread.
    // Throws std::runtime_error when it cannot listen.
    void Start();
    // Closes every connection and stops accepting. Called by the destructor.
    void Stop();
    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    std::string BaseUrl() const;

    // The connections accepted so far.
    size_t ConnectionCount() const;

private:
    void Serve();

    int m_listener = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<int> m_connections;
    size_t m_accepted = 0;
};

} // namespace testsupport
