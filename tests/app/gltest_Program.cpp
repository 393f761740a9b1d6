// The program under the virtual X server, driven as a user would: it starts
// in a directory of its own, plays the intro into the configuration window,
// and saves its files when the window is asked to close. Screens are written
// as PNG test artefacts (program_*.png in the test's working directory).
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <lodepng.h>
#include <unistd.h>
#include <zephra/BuildSettings.h>

#include "app/ProgramVersion.h"
#include "engine/Shaders.h"
#include "foundation/Color.h"
#include "foundation/Crypto.h"
#include "support/ProgramRun.h"
#include "support/X11Client.h"

using namespace std::chrono_literals;
using apptest::ExitTimeout;
using apptest::ProgramDirectory;
using apptest::ProgramProcess;
using apptest::ReadText;
using apptest::StartTimeout;
using apptest::WaitFor;

namespace
{

std::string WindowTitle()
{
    return "Zephra Simulator Public Beta v" + GetVersionString();
}

struct Screen
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    RGBAColor At(int x, int y) const
    {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
        return RGBAColor(p[0], p[1], p[2], p[3]);
    }

    // The share of pixels of exactly this colour.
    double Share(const RGBAColor& color) const
    {
        return Share([&color](const RGBAColor& pixel) { return pixel == color; });
    }

    double Share(const std::function<bool(const RGBAColor&)>& wanted) const
    {
        if (width == 0 || height == 0)
            return 0.0;
        size_t count = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                count += wanted(At(x, y)) ? 1 : 0;
        return static_cast<double>(count) / (static_cast<double>(width) * static_cast<double>(height));
    }

    // The share of pixels that match, counted outside the box [x0, x1) x
    // [y0, y1) only.
    double ShareOutside(const std::function<bool(const RGBAColor&)>& wanted, int x0, int y0, int x1, int y1) const
    {
        size_t count = 0;
        size_t total = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                if (x >= x0 && x < x1 && y >= y0 && y < y1)
                    continue;
                ++total;
                count += wanted(At(x, y)) ? 1 : 0;
            }
        return total == 0 ? 0.0 : static_cast<double>(count) / static_cast<double>(total);
    }

    void Save(const std::string& name) const
    {
        EXPECT_EQ(lodepng::encode(name, rgba, static_cast<unsigned>(width), static_cast<unsigned>(height)), 0u)
            << name;
    }
};

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!x11.IsConnected())
            GTEST_SKIP() << "no X display";
    }

    // Waits for the program's window to show.
    unsigned long WaitForWindow(const ProgramProcess& program)
    {
        unsigned long window = 0;
        WaitFor([&] { return (window = x11.FindWindow(WindowTitle(), program.Pid())) != 0; }, StartTimeout);
        return window;
    }

    // Waits until the screen has enough pixels of the colour, and returns it.
    Screen WaitForScreen(unsigned long window, const RGBAColor& color, double share)
    {
        return WaitForScreen(window, [&color](const RGBAColor& pixel) { return pixel == color; }, share);
    }

    Screen WaitForScreen(unsigned long window, const std::function<bool(const RGBAColor&)>& wanted, double share)
    {
        return WaitForScreen(window, [&wanted](const Screen& screen) { return screen.Share(wanted); }, share);
    }

    Screen WaitForScreen(unsigned long window, const std::function<double(const Screen&)>& measure, double share)
    {
        Screen screen;
        WaitFor(
            [&] { return x11.Capture(window, screen.width, screen.height, screen.rgba) && measure(screen) >= share; },
            StartTimeout);
        return screen;
    }

    static bool LogHas(const ProgramDirectory& directory, const std::string& text)
    {
        return ReadText(directory.File("log.txt")).find(text) != std::string::npos;
    }

    apptest::X11Client x11;
};

// The configuration window's background: (0.2, 0.2, 0.2) of the GUI, and as
// it shows dimmed under a modal question (a start without a locale file asks
// for one). Its sections, banner and the About section's white wordmark
// cards (at the bottom of a 640 x 480 window) cover the rest of the window.
constexpr RGBAColor ConfigurationGrey{51, 51, 51, 255};
constexpr RGBAColor DimmedConfigurationGrey{104, 104, 104, 255};
constexpr double ConfigurationBackgroundShare = 0.35;

bool IsConfigurationBackground(const RGBAColor& pixel)
{
    return pixel == ConfigurationGrey || pixel == DimmedConfigurationGrey;
}

// The body of a modal window over the dimmed configuration. How much of the
// window a modal covers depends on what it says (the profile's notice names
// the file twice, with its full path), so the background is measured around
// it: what shows of the configuration window itself.
constexpr RGBAColor ModalBody{25, 25, 25, 255};

double ConfigurationBackgroundAroundModal(const Screen& screen)
{
    int x0 = screen.width;
    int y0 = screen.height;
    int x1 = 0;
    int y1 = 0;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            if (screen.At(x, y) == ModalBody)
            {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1);
                y1 = std::max(y1, y + 1);
            }
    return screen.ShareOutside(IsConfigurationBackground, x0, y0, x1, y1);
}
// The red title bar of the error window.
constexpr RGBAColor ErrorTitleRed{204, 0, 0, 255};

// A variable of the test's environment, which the programs started while it
// lives inherit; put back as it was at its end.
class VariableSet
{
public:
    VariableSet(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* previous = std::getenv(name))
            m_previous = previous;
        ::setenv(name, value.c_str(), 1);
    }
    ~VariableSet()
    {
        if (m_previous)
            ::setenv(m_name, m_previous->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    VariableSet(const VariableSet&) = delete;
    VariableSet& operator=(const VariableSet&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_previous;
};

// What a program that could not start left behind: nothing saved, and its
// lock free for the next start.
void ExpectNothingSavedAndTheLockFree(const ProgramDirectory& directory)
{
    EXPECT_FALSE(std::filesystem::exists(directory.File("profile.dat")));
    EXPECT_FALSE(std::filesystem::exists(directory.File("radar.cache")));
    const int lock = ::open(directory.File("pid.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    EXPECT_EQ(::lockf(lock, F_TLOCK, 0), 0);
    ::close(lock);
}

} // namespace

TEST_F(ProgramTest, IntroToConfigurationThenCloseSavesTheProfile)
{
    ProgramDirectory directory;
    // A profile.dat that is not genuine: read as missing, kept at start-up.
    const std::vector<uint8_t> damaged(100, 0x5A);
    apptest::WriteBytes(directory.File("profile.dat"), damaged);

    ProgramProcess program(directory, true);
    const unsigned long window = WaitForWindow(program);
    ASSERT_NE(window, 0u) << ReadText(directory.File("stderr.txt"));

    // A second copy from the same directory ends at once and leaves the
    // first one running.
    {
        ProgramProcess second(directory, false);
        EXPECT_EQ(second.Wait(ExitTimeout), 0);
        EXPECT_TRUE(program.IsRunning());
    }
    const std::string secondErrors = ReadText(directory.File("stderr.txt"));

    // Keys skip each intro phase to its end, as a user impatient to begin.
    ASSERT_TRUE(WaitFor(
        [&] {
            x11.PressKey(window, XK_space);
            return LogHas(directory, "Intro done");
        },
        StartTimeout));
    // The damaged profile's notice stands in front of the configuration
    // window first.
    const Screen configuration =
        WaitForScreen(window, ConfigurationBackgroundAroundModal, ConfigurationBackgroundShare);
    configuration.Save("program_configuration.png");
    EXPECT_GE(ConfigurationBackgroundAroundModal(configuration), ConfigurationBackgroundShare);
    EXPECT_EQ(configuration.width, 640);
    EXPECT_EQ(configuration.height, 480);

    x11.RequestClose(window);
    EXPECT_EQ(program.Wait(ExitTimeout), 0) << ReadText(directory.File("stderr.txt"));

    EXPECT_TRUE(VerifyHMAC(directory.File("profile.dat"), BuildSettings::SeedProfileFile));
    EXPECT_EQ(apptest::ReadBytes(directory.File("profile.dat.bak")), damaged);
    EXPECT_TRUE(std::filesystem::exists(directory.File("radar.cache")));
    // The GUI keeps no settings file of its own.
    EXPECT_FALSE(std::filesystem::exists(directory.File("imgui.ini")));
    EXPECT_NE(secondErrors.find("There is already a running instance of '" + directory.Path() + "'"),
              std::string::npos)
        << secondErrors;

    // The start-up lines, in order.
    const std::string log = ReadText(directory.File("log.txt"));
    const std::vector<std::string> lines = {
        "***** Opening log file *****",
        "Full binary = " + directory.Executable(),
        "Initializing Ulmaris graphics engine (Quorin)...",
        "Executing binary path is " + directory.Path(),
        "============ Support header info ============",
        "] CB000004",
        "=============================================",
        "render initialized",
        "Read profile.dat...",
        "******* failure reading profile.dat: File " + directory.File("profile.dat") + " is corrupted",
        // After the first intro frame.
        "Init datamanager...",
        "Get tz data...",
        // Kept once the archive proved good, before anything could write
        // over it.
        "Kept the settings file " + directory.File("profile.dat"),
        "Get cities db data...",
        "Setup mb/istream for db ptr...",
        "Created istream, datasize of ",
        "m_cities...",
        "m_stations...",
        " ASOS stations",
        "I have ",
        "Maximum texture size = ",
        "Starting download thread...",
        "Zephra v4 Public Beta",
        "Intro done",
        "Exiting, attempting to save profile and locale...",
        "***** Closing log file *****",
    };
    size_t at = 0;
    for (const std::string& line : lines)
    {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line;
        at = found + line.size();
    }
}

TEST_F(ProgramTest, WithoutTheArchiveOnlyTheFailureDialogShowsAndNothingIsSaved)
{
    ProgramDirectory directory(false);
    ProgramProcess program(directory, true);
    const unsigned long window = WaitForWindow(program);
    ASSERT_NE(window, 0u) << ReadText(directory.File("stderr.txt"));

    const Screen failure = WaitForScreen(window, ErrorTitleRed, 0.01);
    failure.Save("program_initialization_failure.png");
    EXPECT_GE(failure.Share(ErrorTitleRed), 0.01);
    EXPECT_TRUE(LogHas(directory, "Failure reading data.000"));
    // No worker thread, no GUI pictures.
    EXPECT_FALSE(LogHas(directory, "Starting download thread..."));
    EXPECT_FALSE(LogHas(directory, "GUI_Icons/arrow"));

    x11.RequestClose(window);
    EXPECT_EQ(program.Wait(ExitTimeout), 0);
    EXPECT_FALSE(std::filesystem::exists(directory.File("profile.dat")));
    EXPECT_FALSE(std::filesystem::exists(directory.File("radar.cache")));
    EXPECT_FALSE(LogHas(directory, "Exiting, attempting to save"));
}

// A Data.000 that cannot be used is named with the reason in the log as in
// the failure dialog: the log said only "Failure reading data.000", whether
// the file was missing, damaged or no file at all, while the dialog it
// leaves behind says which.
TEST_F(ProgramTest, AnUnusableArchiveIsLoggedWithItsReason)
{
    const struct
    {
        const char* what;
        std::function<void(const std::string&)> make;
        std::string reason; // its end, after the path where it names one
    } cases[] = {
        {"named pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         "/Data.000 (not a regular file)."},
        {"one byte changed in its middle",
         [](const std::string& path) {
             std::filesystem::copy_file(std::string(ZEPHRA_RUNTIME_DIR) + "/Data.000", path);
             std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
             file.seekg(40000000);
             const char byte = static_cast<char>(file.get() ^ 0x20);
             file.seekp(40000000);
             file.put(byte);
             ASSERT_TRUE(file.good());
         },
         "Data.000 is either corrupt or the wrong version."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ProgramDirectory directory(false);
        c.make(directory.File("Data.000"));
        ProgramProcess program(directory, true);
        const unsigned long window = WaitForWindow(program);
        ASSERT_NE(window, 0u) << ReadText(directory.File("stderr.txt"));
        WaitForScreen(window, ErrorTitleRed, 0.01);

        EXPECT_TRUE(LogHas(directory, "Failure reading data.000: ")) << ReadText(directory.File("log.txt"));
        EXPECT_TRUE(LogHas(directory, c.reason + "\n")) << ReadText(directory.File("log.txt"));
        x11.RequestClose(window);
        EXPECT_EQ(program.Wait(ExitTimeout), 0);
        EXPECT_FALSE(std::filesystem::exists(directory.File("profile.dat")));
    }
}

// Started with its standard streams closed, as some launchers start programs:
// the descriptors 0 to 2 are not left to the lock file, the log or the
// display's connection, where whatever a library writes to its standard
// error stream would land. Text written into the display's connection left
// the program waiting for a reply that never came: it never closed.
TEST_F(ProgramTest, StartedWithItsStandardStreamsClosedItKeepsThemApartAndCloses)
{
    ProgramDirectory directory;
    ProgramProcess program(directory, true, {}, apptest::StandardStreams::Closed);
    const unsigned long window = WaitForWindow(program);
    ASSERT_NE(window, 0u);

    for (int stream = 0; stream <= 2; ++stream)
    {
        std::error_code error;
        const std::filesystem::path opened = std::filesystem::read_symlink(
            "/proc/" + std::to_string(program.Pid()) + "/fd/" + std::to_string(stream), error);
        EXPECT_EQ(opened, "/dev/null") << "descriptor " << stream << ": " << error.message();
    }

    x11.RequestClose(window);
    EXPECT_EQ(program.Wait(ExitTimeout), 0) << ReadText(directory.File("stderr.txt"));
    EXPECT_TRUE(VerifyHMAC(directory.File("profile.dat"), BuildSettings::SeedProfileFile));
    EXPECT_TRUE(LogHas(directory, "***** Closing log file *****"));
}

// Started with its output and error going into a pipe that nobody reads any
// more (a pager quit, a launcher's log reader ended): a library's message on
// the error stream must not end the program. ALSA is made to say that its
// device is missing, as it does on every machine without sound, so that
// something is written there while the program starts.
TEST_F(ProgramTest, StartedWithItsErrorStreamInAPipeNobodyReadsItRunsAndCloses)
{
    ProgramDirectory directory;
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("AUDIODEV", "zephra-no-such-device", 1);
    ProgramProcess program(directory, true, {}, apptest::StandardStreams::UnreadPipe);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("AUDIODEV");
    const unsigned long window = WaitForWindow(program);
    ASSERT_NE(window, 0u) << "exit status " << program.Wait(0ms);
    WaitFor([&] { return LogHas(directory, "Sound output: no audio device could be opened"); }, StartTimeout);

    x11.RequestClose(window);
    EXPECT_EQ(program.Wait(ExitTimeout), 0);
    EXPECT_TRUE(VerifyHMAC(directory.File("profile.dat"), BuildSettings::SeedProfileFile));
    EXPECT_TRUE(LogHas(directory, "***** Closing log file *****"));
}

// A driver below OpenGL 3.3 (Mesa told to offer 3.0), on a display with GLX
// and on one without it: the program ends at once and says on its standard
// error, as in its log, that it needs OpenGL 3.3, with the reason of both
// ways tried to make the context. That sentence was written to the log
// alone, and without GLX the error named only GLX's absence, while the
// context made through EGL had been refused for its version.
TEST_F(ProgramTest, BelowOpenGL33ItSaysWhatItNeedsWithOrWithoutGlx)
{
    const struct
    {
        const char* name;
        std::vector<std::string> serverOptions; // empty: the test's own display
    } cases[] = {
        {"with GLX", {}},
        {"without GLX", {"-extension", "GLX"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        pid_t server = -1;
        std::optional<VariableSet> display;
        if (!c.serverOptions.empty())
        {
            std::string name;
            server = apptest::StartOwnXServer(name, c.serverOptions);
            ASSERT_GT(server, 0) << "Xvfb did not start";
            display.emplace("DISPLAY", name);
        }
        ProgramDirectory directory;
        {
            VariableSet version("MESA_GL_VERSION_OVERRIDE", "3.0");
            ProgramProcess program(directory, true);
            ASSERT_TRUE(WaitFor([&] { return !program.IsRunning() || LogHas(directory, "OpenGL initialized."); },
                                StartTimeout));
            if (LogHas(directory, "OpenGL initialized."))
            {
                apptest::StopOwnXServer(server);
                GTEST_SKIP() << "the OpenGL driver does not take MESA_GL_VERSION_OVERRIDE";
            }
            EXPECT_EQ(program.Wait(ExitTimeout), 1);
        }
        display.reset();
        apptest::StopOwnXServer(server);

        const std::string errors = ReadText(directory.File("stderr.txt"));
        EXPECT_NE(errors.find("Fatal error: Could not create GLFW window!\nOpenGL 3.3 or later is required."),
                  std::string::npos)
            << errors;
        EXPECT_NE(errors.find(": EGL: "), std::string::npos) << errors;
        EXPECT_NE(errors.find(": GLX: "), std::string::npos) << errors;
        EXPECT_TRUE(LogHas(directory, "OpenGL 3.3 or later is required."));
        ExpectNothingSavedAndTheLockFree(directory);
    }
}

// The GUI's OpenGL renderer loads libGL.so.1, which a system with only the
// EGL and OpenGL libraries lacks, and the window's context, made through EGL,
// does without it. Where the renderer cannot start, the program ends with
// the reason once its window is made; it went on without a GUI and crashed
// when the intro gave way to the configuration window.
TEST_F(ProgramTest, AGuiRendererThatCannotStartEndsTheProgramWithItsReason)
{
    ProgramDirectory directory;
    // A libGL.so.1 that cannot be loaded, found before the system's.
    const std::string libraries = directory.File("libraries");
    std::filesystem::create_directory(libraries);
    apptest::WriteBytes(libraries + "/libGL.so.1", {});
    int status = -1;
    {
        VariableSet path("LD_LIBRARY_PATH", libraries);
        ProgramProcess program(directory, true);
        status = program.Wait(StartTimeout);
    }
    const std::string errors = ReadText(directory.File("stderr.txt"));
    if (errors.find("Could not create GLFW window!") != std::string::npos)
        GTEST_SKIP() << "the window's context needs libGL.so.1 here: " << errors;
    EXPECT_EQ(status, 1) << errors;
    EXPECT_NE(errors.find("Fatal error: The GUI could not be set up over the window: its OpenGL renderer did not "
                          "start"),
              std::string::npos)
        << errors;
    EXPECT_FALSE(LogHas(directory, "Intro done"));
    ExpectNothingSavedAndTheLockFree(directory);
}

// A driver that refuses the GUI's shaders: Mesa writes every shader it is
// given to MESA_SHADER_DUMP_PATH and reads a replacement of the same name
// from MESA_SHADER_READ_PATH, where the GUI's are made not to compile. The
// program ends with the reason once its window is made; the GUI's renderer
// said so only on the standard error and drew nothing from then on, so the
// intro gave way to an empty window that nothing could be done in.
TEST_F(ProgramTest, GuiShadersThatTheDriverRefusesEndTheProgramWithTheReason)
{
    ProgramDirectory first;
    const std::string dumped = first.File("shaders");
    std::filesystem::create_directory(dumped);
    const auto dumpedCount = [&dumped] {
        return std::distance(std::filesystem::directory_iterator(dumped), std::filesystem::directory_iterator());
    };
    {
        VariableSet dump("MESA_SHADER_DUMP_PATH", dumped);
        ProgramProcess program(first, true);
        // The program's two shaders and the GUI's two.
        WaitFor([&] { return dumpedCount() >= 4 || !program.IsRunning(); }, StartTimeout);
    }
    // The GUI's are those that are not the program's own.
    ProgramDirectory directory;
    const std::string refused = directory.File("shaders");
    std::filesystem::create_directory(refused);
    size_t replaced = 0;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(dumped))
    {
        const std::string source = ReadText(entry.path());
        if (source == Quorin::DefaultVertexShaderSource || source == Quorin::DefaultFragmentShaderSource)
            continue;
        const std::string broken = "#version 150\nvoid main() { undeclared = 1.0; }\n";
        apptest::WriteBytes(refused + "/" + entry.path().filename().string(),
                            std::vector<uint8_t>(broken.begin(), broken.end()));
        ++replaced;
    }
    if (replaced == 0)
        GTEST_SKIP() << "the OpenGL driver does not write its shaders to MESA_SHADER_DUMP_PATH";

    int status = -1;
    {
        VariableSet read("MESA_SHADER_READ_PATH", refused);
        ProgramProcess program(directory, true);
        status = program.Wait(StartTimeout);
    }
    const std::string errors = ReadText(directory.File("stderr.txt"));
    EXPECT_EQ(status, 1) << errors;
    EXPECT_NE(errors.find("Fatal error: The GUI could not be set up over the window: the OpenGL driver did not take "
                          "its shaders"),
              std::string::npos)
        << errors;
    EXPECT_FALSE(LogHas(directory, "Intro done"));
    ExpectNothingSavedAndTheLockFree(directory);
}
