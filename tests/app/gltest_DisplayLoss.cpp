// The X server going away under the running program: a virtual X server of
// this test's own, killed while the program's transfers wait on a server that
// never answers. Xlib ends the program; the end must not wait for those
// transfers.
#include <algorithm>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "SampleSettings.h"
#include "SilentServer.h"
#include "support/ProgramRun.h"

using apptest::ExitTimeout;
using apptest::ProgramDirectory;
using apptest::ProgramProcess;
using apptest::ReadText;
using apptest::StartTimeout;
using apptest::WaitFor;

namespace
{

// An X server of the test's own, which the test may kill; DISPLAY names it
// while it lives.
class OwnXServer
{
public:
    OwnXServer()
    {
        std::string display;
        m_server = apptest::StartOwnXServer(display);
        if (m_server <= 0)
            return;
        if (const char* previous = std::getenv("DISPLAY"))
            m_previousDisplay = previous;
        ::setenv("DISPLAY", display.c_str(), 1);
        m_running = true;
    }

    ~OwnXServer()
    {
        Kill();
        if (!m_previousDisplay.empty())
            ::setenv("DISPLAY", m_previousDisplay.c_str(), 1);
    }

    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    bool IsRunning() const { return m_running; }

    void Kill()
    {
        apptest::StopOwnXServer(m_server);
        m_server = -1;
        m_running = false;
    }

private:
    pid_t m_server = -1;
    bool m_running = false;
    std::string m_previousDisplay;
};

} // namespace

// A start whose every transfer is held by a server that never answers: the
// X server killed then ends the program at once, as Xlib ends it, with the
// transfers abandoned. The end used to wait in the destructors of the feeds'
// static transfers until the download thread's batch reached its limit
// ("Timeout was reached" in the log), the window gone, the lock held and the
// sound playing on, and then destroyed those transfers under the thread.
TEST(DisplayLoss, TheXServerGoneDuringAStartEndsTheProgramWithoutWaitingForItsTransfers)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";
    OwnXServer server;
    if (!server.IsRunning())
        GTEST_SKIP() << "no X server of this test's own";

    testsupport::SilentServer silent;
    silent.Start();
    ProgramDirectory directory(ZEPHRA_BROADCAST_PROGRAM_PATH, true);
    ConfigData locale;
    sample_settings::MakeLocale(locale);
    ProfileData profile;
    sample_settings::MakeProfile(profile, directory.File(sample_settings::LocaleFileName),
                                 sample_settings::MakeShortFlavor(), false);
    ASSERT_TRUE(sample_settings::WriteSettings(directory.Path(), profile, locale).success);

    const std::string url = silent.BaseUrl();
    ProgramProcess program(directory, true, {url, url, url, url, url});
    ASSERT_TRUE(WaitFor(
        [&] {
            return ReadText(directory.File("log.txt")).find("Broadcast test: Run Simulation") != std::string::npos &&
                   silent.ConnectionCount() > 0;
        },
        StartTimeout))
        << ReadText(directory.File("stderr.txt"));

    server.Kill();
    const int status = program.Wait(ExitTimeout);
    const std::string log = ReadText(directory.File("log.txt"));
    const std::string lastLines = log.substr(log.size() - std::min<size_t>(log.size(), 3000));
    const std::string errors = ReadText(directory.File("stderr.txt"));
    EXPECT_EQ(status, 1) << errors << "\n--- the log's end:\n" << lastLines;
    // Xlib's own end: it says the connection broke, or names the error of
    // the read that found it gone (EAGAIN when a non-blocking read did).
    EXPECT_TRUE(errors.find("X connection to") != std::string::npos ||
                errors.find("XIO:  fatal IO error") != std::string::npos)
        << errors;
    // On a busy machine the server's end can be seen after the transfers
    // have reached their limit of their own; the end must not wait for them.
    const size_t lost = log.find("The connection to the X server was lost");
    ASSERT_NE(lost, std::string::npos) << lastLines;
    EXPECT_EQ(log.find("Timeout was reached", lost), std::string::npos) << lastLines;
}
