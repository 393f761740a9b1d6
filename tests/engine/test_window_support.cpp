// The parts of the window code that need no display: the window-library
// error record, the fatal-error path, the size agreement and the camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/QuorinException.h"
#include "engine/Window.h"
#include "support/LogCapture.h"
#include "support/ThrownText.h"

using namespace Quorin;

namespace
{

class ErrorRecord : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineTest::StartLogCapture();
        ResetGlfwErrorRecord();
    }
    void TearDown() override { ResetGlfwErrorRecord(); }
};

// Runs CheckGLError with the label and returns the text of whatever it threw, so tests can compare
// whole fatal messages.
std::string FatalText(const std::string& label)
{
    return EngineTest::ThrownText([&] { CheckGLError(label); });
}

} // namespace

// FatalError writes exactly one log line, the message prefixed with "Fatal Error: ", and then
// throws a QuorinException whose what() is the bare message.
TEST_F(ErrorRecord, FatalErrorLogsThenThrows)
{
    try
    {
        FatalError("boom");
        FAIL();
    }
    catch (const QuorinException& e)
    {
        EXPECT_STREQ(e.what(), "boom");
    }
    ASSERT_EQ(EngineTest::CapturedLog().size(), 1u);
    EXPECT_EQ(EngineTest::CapturedLog()[0], "Fatal Error: boom");
}

TEST_F(ErrorRecord, SoundExceptionsAreQuorinExceptions)
{
    // The second line passes because SoundFileException derives from std::runtime_error.
    EXPECT_THROW(throw SoundEngineException("x"), QuorinException);
    EXPECT_THROW(throw SoundFileException("y"), std::runtime_error);
}

// With an empty record, the text is empty, and a check neither throws nor logs.
TEST_F(ErrorRecord, EmptyRecordChecksQuietly)
{
    EXPECT_EQ(GetGlfwErrorText(), "");
    EXPECT_NO_THROW(CheckGLError("RenderManager::Begin vp"));
    EXPECT_TRUE(EngineTest::CapturedLog().empty());
}

TEST_F(ErrorRecord, ErrorsDuringGLWorkAreFatalOldestFirst)
{
    {
        // While a GLWorkScope is open, each callback error is kept in arrival order. Each line of
        // the record is the code, ": ", and then the logged line, which itself already starts with
        // the code, so 65544 appears twice.
        GLWorkScope work;
        GlfwErrorCallback(65544, "X11: first");
        GlfwErrorCallback(65542, "GLX: second");
    }
    EXPECT_EQ(GetGlfwErrorCodes(), (std::vector<int>{65544, 65542}));
    const std::string lines = "65544: 65544: X11: first\n65542: 65542: GLX: second\n";
    EXPECT_EQ(GetGlfwErrorText(), lines);
    // The fatal text is "Fatal OpenGL error at <label>:\n" followed by every record line. It goes
    // through the fatal path, which is why it is also logged with the "Fatal Error: " prefix.
    EXPECT_EQ(FatalText("RenderManager::Begin vp"), "Fatal OpenGL error at RenderManager::Begin vp:\n" + lines);
    EXPECT_TRUE(EngineTest::LogContains("Fatal Error: Fatal OpenGL error at RenderManager::Begin vp:\n"));
    // The record stays: the next check is fatal too.
    EXPECT_EQ(FatalText("GLSLProgram::Use"), "Fatal OpenGL error at GLSLProgram::Use:\n" + lines);
}

// With no scope open, the error is only logged, so the later check stays quiet.
TEST_F(ErrorRecord, HarmlessErrorsOutsideGLWorkAreLoggedNotKept)
{
    // What a paste from an empty clipboard reports.
    GlfwErrorCallback(65545, "X11: Failed to convert selection to string");
    EXPECT_TRUE(GetGlfwErrorCodes().empty());
    EXPECT_NO_THROW(CheckGLError("RenderManager::Begin vp"));
    EXPECT_TRUE(EngineTest::LogContains("65545: X11: Failed to convert selection to string"));

    // Scopes nest; the record takes errors until the outermost one ends.
    {
        GLWorkScope outer;
        {
            GLWorkScope inner;
        }
        // The scope is still active after the inner one ends because the outer one is open, so the
        // error at 101 is kept. The record keeps it after the outer scope closes too.
        EXPECT_TRUE(GLWorkScope::Active());
        GlfwErrorCallback(65544, "late");
    }
    EXPECT_FALSE(GLWorkScope::Active());
    EXPECT_EQ(GetGlfwErrorCodes(), std::vector<int>{65544});
}

TEST_F(ErrorRecord, FailedLibraryStartSaysWhy)
{
    // Without a display the window library cannot start; the message must
    // carry the library's own reason, not only that it failed.
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display != nullptr ? display : "";
    // Removing DISPLAY makes library start-up fail. The variable is put back afterwards only if it
    // was set before.
    unsetenv("DISPLAY");
    std::string text;
    {
        Window window;
        text = EngineTest::ThrownText([&] { window.Init("No display", 640, 480); });
    }
    if (display != nullptr)
        setenv("DISPLAY", saved.c_str(), 1);

    const std::string head = "Failed to initialize GLFW!\n";
    // The text must begin with the fixed head, and the library's reason after it must name
    // DISPLAY.
    ASSERT_EQ(text.substr(0, head.size()), head) << text;
    EXPECT_NE(text.find("DISPLAY"), std::string::npos) << text;
    EXPECT_TRUE(EngineTest::LogContains("Fatal Error: Failed to initialize GLFW!\n"));
}

// A fake window system for the size agreement: it grants sizes from a list.
struct FakeWindowSystem
{
    // Each Resize records its request and moves current to the next grant. Once grants run out,
    // current stays where it is.
    std::vector<std::pair<int, int>> grants; // framebuffer after each resize
    std::pair<int, int> current;
    std::vector<std::pair<int, int>> resizes;
    size_t next = 0;

    void Get(int& w, int& h) const
    {
        w = current.first;
        h = current.second;
    }
    void Resize(int w, int h)
    {
        resizes.emplace_back(w, h);
        if (next < grants.size())
            current = grants[next++];
    }
    // Get and Resize serve as the size query and the resize request that AgreeFramebufferSize
    // calls.
    SizeAgreement Agree(int w, int h)
    {
        return AgreeFramebufferSize(
            w, h, [this](int& a, int& b) { Get(a, b); }, [this](int a, int b) { Resize(a, b); });
    }
};

// The fake window manager clamps every request to 630 x 460. Asking for 640 x 480 must end settled
// on the clamped size after at most two resizes, and the reported resize count must match the
// calls made.
TEST_F(ErrorRecord, SizeAgreementAdoptsAGrantedSmallerSize)
{
    // A window manager that caps the client area at 630 x 460.
    std::pair<int, int> current{630, 460};
    std::vector<std::pair<int, int>> resizes;
    SizeAgreement agreed = AgreeFramebufferSize(
        640, 480, [&](int& w, int& h) { w = current.first; h = current.second; },
        [&](int w, int h) {
            resizes.emplace_back(w, h);
            current = {std::min(w, 630), std::min(h, 460)};
        });
    EXPECT_TRUE(agreed.settled);
    // The granted size, give or take the truncation of the float division.
    EXPECT_EQ(std::make_pair(agreed.width, agreed.height), current);
    EXPECT_NEAR(agreed.width, 630, 1);
    EXPECT_NEAR(agreed.height, 460, 1);
    EXPECT_EQ(static_cast<size_t>(agreed.resizes), resizes.size());
    EXPECT_LE(agreed.resizes, 2);

    // When the first query already gives the requested size, no resize is asked for.
    FakeWindowSystem exact{{}, {640, 480}, {}, 0};
    agreed = exact.Agree(640, 480);
    EXPECT_EQ(agreed.resizes, 0);
    EXPECT_TRUE(exact.resizes.empty());
}

// The grants alternate between 590 x 440 and 600 x 450, so neither ever matches the last request.
// The agreement gives up after MaxSizeAgreementTries resizes, which the log line expects to be 4,
// and reports the last granted size.
TEST_F(ErrorRecord, SizeAgreementThatNeverSettlesStopsWithALogLine)
{
    // A window manager that keeps granting a different size.
    FakeWindowSystem ws;
    ws.current = {600, 450};
    for (int i = 0; i < 50; ++i)
        ws.grants.emplace_back(i % 2 == 0 ? std::make_pair(590, 440) : std::make_pair(600, 450));
    SizeAgreement agreed = ws.Agree(640, 480);
    EXPECT_FALSE(agreed.settled);
    EXPECT_EQ(agreed.resizes, MaxSizeAgreementTries);
    EXPECT_EQ(ws.resizes.size(), static_cast<size_t>(MaxSizeAgreementTries));
    EXPECT_EQ(std::make_pair(agreed.width, agreed.height), ws.current);
    EXPECT_TRUE(EngineTest::LogContains("frame buffer size did not settle after 4 resizes"));
}

// Before Init the camera is dirty and its matrix is the identity. After Init(640, 480) and Update,
// (0, 0) maps to (-1, -1) and (640, 480) maps to (1, 1).
TEST(OrthoCamera, InitAndUpdateMapCornersToClipSpace)
{
    OrthoCamera camera;
    EXPECT_TRUE(camera.m_dirty);
    EXPECT_EQ(camera.m_viewProjection, glm::mat4(1.0f));
    camera.Init(640, 480);
    camera.Update();
    EXPECT_FALSE(camera.m_dirty);
    const glm::vec4 low = camera.m_viewProjection * glm::vec4(0, 0, 0, 1);
    const glm::vec4 high = camera.m_viewProjection * glm::vec4(640, 480, 0, 1);
    EXPECT_FLOAT_EQ(low.x, -1.0f);
    EXPECT_FLOAT_EQ(low.y, -1.0f);
    EXPECT_FLOAT_EQ(high.x, 1.0f);
    EXPECT_FLOAT_EQ(high.y, 1.0f);
}

TEST(OrthoCamera, ResizeToTheSameTruncatedSizeChangesNothing)
{
    OrthoCamera camera;
    camera.Init(640, 480);
    camera.Update();
    const glm::mat4 before = camera.m_viewProjection;
    // Resize truncates the sizes: 640.7 becomes 640 and 480.2 becomes 480. That equals the current
    // size, so the camera stays clean and Update leaves the matrix unchanged.
    camera.Resize(glm::vec2(640.7f, 480.2f));
    EXPECT_FALSE(camera.m_dirty);
    camera.Update();
    EXPECT_EQ(camera.m_viewProjection, before);

    // A different size sets the new width and height and marks the camera dirty. Update then maps
    // (256, 64) to (1, 1).
    camera.Resize(glm::vec2(256, 64));
    EXPECT_TRUE(camera.m_dirty);
    EXPECT_EQ(camera.m_width, 256);
    EXPECT_EQ(camera.m_height, 64);
    camera.Update();
    const glm::vec4 high = camera.m_viewProjection * glm::vec4(256, 64, 0, 1);
    EXPECT_FLOAT_EQ(high.x, 1.0f);
    EXPECT_FLOAT_EQ(high.y, 1.0f);
}
