#include "StaticServer.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>

#include <httplib.h>

#include "foundation/Text.h"

namespace testsupport {

struct StaticServer::Impl
{
    httplib::Server server;
};

StaticServer::StaticServer() : m_impl(std::make_unique<Impl>())
{
}

StaticServer::~StaticServer()
{
    Stop();
}

void StaticServer::Start()
{
    httplib::Server& server = m_impl->server;
    server.set_keep_alive_timeout(1);
    server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request.target);

        int error = m_errorForAll;
        const auto pathError = m_errors.find(request.path);
        if (pathError != m_errors.end())
            error = pathError->second;
        if (error != 0)
        {
            response.status = error;
            response.set_content("Error " + std::to_string(error), "text/plain");
            return;
        }
        const auto text = m_texts.find(request.path);
        if (text == m_texts.end())
        {
            response.status = 404;
            response.set_content("Not Found", "text/plain");
            return;
        }
        response.status = 200;
        response.set_content(text->second, "text/plain");
    });

    m_port = server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("StaticServer: cannot bind 127.0.0.1");
    auto listenEnded = std::make_shared<std::atomic<bool>>(false);
    m_thread = std::thread([this, listenEnded] {
        m_impl->server.listen_after_bind();
        *listenEnded = true; // also when listening failed: nobody waits forever
    });
    // A stop that comes before the accept loop runs would be lost, and the
    // loop would then never end: return only once the server is running.
    while (!m_impl->server.is_running() && !*listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void StaticServer::Stop()
{
    if (m_thread.joinable())
    {
        m_impl->server.stop();
        m_thread.join();
    }
}

std::string StaticServer::BaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void StaticServer::SetText(const std::string& path, std::string body)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_texts[path] = std::move(body);
}

void StaticServer::SetFile(const std::string& path, const std::string& filePath)
{
    SetText(path, ReadFileText(filePath));
}

void StaticServer::Remove(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_texts.erase(path);
}

void StaticServer::RemoveAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_texts.clear();
}

void StaticServer::SetHttpError(const std::string& path, int status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (status == 0)
        m_errors.erase(path);
    else
        m_errors[path] = status;
}

void StaticServer::SetHttpErrorForAll(int status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_errorForAll = status;
}

void StaticServer::ClearFaults()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_errors.clear();
    m_errorForAll = 0;
}

std::vector<std::string> StaticServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

size_t StaticServer::RequestCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests.size();
}

void StaticServer::ClearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

std::string StaticServer::ReadFileText(const std::string& filePath)
{
    std::vector<uint8_t> bytes;
    if (!ReadFile(filePath, bytes))
        throw std::runtime_error("StaticServer: cannot read " + filePath);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace testsupport
