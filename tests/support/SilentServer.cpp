#include "SilentServer.h"

#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

SilentServer::~SilentServer()
{
    Stop();
}

void SilentServer::Start()
{
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        throw std::runtime_error("SilentServer: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, 64) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        close(m_listener);
        m_listener = -1;
        throw std::runtime_error("SilentServer: cannot listen on 127.0.0.1");
    }
    m_port = ntohs(address.sin_port);
    int wake[2];
    if (pipe2(wake, O_CLOEXEC) != 0)
        throw std::runtime_error("SilentServer: no pipe");
    m_wakeRead = wake[0];
    m_wakeWrite = wake[1];
    m_thread = std::thread(&SilentServer::Serve, this);
}

void SilentServer::Stop()
{
    if (m_thread.joinable())
    {
        const char stop = 0;
        (void)!write(m_wakeWrite, &stop, 1);
        m_thread.join();
    }
    for (int descriptor : {m_listener, m_wakeRead, m_wakeWrite})
        if (descriptor >= 0)
            close(descriptor);
    m_listener = m_wakeRead = m_wakeWrite = -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int connection : m_connections)
        close(connection);
    m_connections.clear();
}

std::string SilentServer::BaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

size_t SilentServer::ConnectionCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_accepted;
}

void SilentServer::Serve()
{
    for (;;)
    {
        std::vector<pollfd> watched{{m_wakeRead, POLLIN, 0}, {m_listener, POLLIN, 0}};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (int connection : m_connections)
                watched.push_back({connection, POLLIN, 0});
        }
        if (poll(watched.data(), watched.size(), -1) < 0)
            continue;
        if (watched[0].revents != 0)
            return;
        if ((watched[1].revents & POLLIN) != 0)
        {
            const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0)
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_connections.push_back(connection);
                ++m_accepted;
            }
        }
        // The request is read and dropped; a connection the client closed is
        // closed here too.
        for (size_t i = 2; i < watched.size(); ++i)
        {
            if (watched[i].revents == 0)
                continue;
            char buffer[4096];
            if (read(watched[i].fd, buffer, sizeof buffer) > 0)
                continue;
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto it = m_connections.begin(); it != m_connections.end(); ++it)
            {
                if (*it == watched[i].fd)
                {
                    close(*it);
                    m_connections.erase(it);
                    break;
                }
            }
        }
    }
}

} // namespace testsupport
