// A stand-in for SDL's audio, loaded by the sound layer in SDL's place: its
// device takes as long to open as the test wants (SDL_InitSubSystem waits
// until HeldDeviceRelease), grants the rate the test chose, and is pulled
// only when the test asks, so that what it plays is exact. Its closing can
// be held too (HeldDeviceHoldClose), as SDL's is while its thread waits in a
// write that does not return.
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace
{

std::mutex g_mutex;
// SDL's lock around its callback: taken by each pull while it mixes, and by
// pausing and closing, which therefore wait for a pull that is mixing.
std::mutex g_mixer;
std::condition_variable g_changed;
bool g_released = false;
bool g_opened = false;
bool g_fails = false;
bool g_paused = true;
int g_rate = 48000;
bool g_closeHeld = false;
bool g_closing = false; // inside a held SDL_CloseAudioDevice
bool g_pulling = false; // a pull is in the callback
SDL_AudioCallback g_callback = nullptr;
void* g_user = nullptr;
// Threads inside SDL_InitSubSystem now, and the most there ever were at once.
int g_initialising = 0;
int g_mostInitialising = 0;

} // namespace

extern "C" {

// The next opening waits for HeldDeviceRelease, then grants rate, or fails.
__attribute__((visibility("default"))) void HeldDeviceReset(int rate, bool fails)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_released = false;
    g_opened = false;
    g_fails = fails;
    g_paused = true;
    g_rate = rate;
    g_closeHeld = false;
    g_callback = nullptr;
    g_user = nullptr;
    g_mostInitialising = g_initialising;
}

__attribute__((visibility("default"))) void HeldDeviceRelease()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_released = true;
    g_changed.notify_all();
}

// While held, SDL_CloseAudioDevice waits until the hold is let go.
__attribute__((visibility("default"))) void HeldDeviceHoldClose(bool held)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_closeHeld = held;
    g_changed.notify_all();
}

// Whether a closing is waiting for its hold to be let go.
__attribute__((visibility("default"))) bool HeldDeviceClosing()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_closing;
}

// Whether a pull is in the callback now.
__attribute__((visibility("default"))) bool HeldDevicePulling()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_pulling;
}

// Whether the opening has got past the wait.
__attribute__((visibility("default"))) bool HeldDeviceOpened()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_opened;
}

// The most threads that were ever inside the opening's first call at once:
// SDL's audio must never be started from two threads together.
__attribute__((visibility("default"))) int HeldDeviceMostOpeningsAtOnce()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_mostInitialising;
}

// Pulls frames of interleaved stereo floats from the open, running device,
// as SDL's thread would; false when it is not open or still paused.
__attribute__((visibility("default"))) bool HeldDevicePull(float* out, int frames)
{
    std::lock_guard<std::mutex> mixing(g_mixer);
    SDL_AudioCallback callback = nullptr;
    void* user = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_callback == nullptr || g_paused)
            return false;
        callback = g_callback;
        user = g_user;
        g_pulling = true;
    }
    callback(user, reinterpret_cast<Uint8*>(out), frames * 2 * static_cast<int>(sizeof(float)));
    std::lock_guard<std::mutex> lock(g_mutex);
    g_pulling = false;
    return true;
}

SDL_bool SDL_SetHint(const char*, const char*)
{
    return SDL_TRUE;
}

int SDL_InitSubSystem(Uint32)
{
    std::unique_lock<std::mutex> lock(g_mutex);
    g_mostInitialising = std::max(g_mostInitialising, ++g_initialising);
    // A test that never releases it fails on a stuck opening, not a hang.
    g_changed.wait_for(lock, std::chrono::seconds(10), [] { return g_released; });
    --g_initialising;
    g_opened = true;
    return 0;
}

void SDL_QuitSubSystem(Uint32)
{
}

const char* SDL_GetError()
{
    return "the held device failed as told";
}

SDL_AudioDeviceID SDL_OpenAudioDevice(const char*, int, const SDL_AudioSpec* wanted, SDL_AudioSpec* granted, int)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_fails)
        return 0;
    *granted = *wanted;
    granted->freq = g_rate;
    g_callback = wanted->callback;
    g_user = wanted->userdata;
    g_paused = true;
    return 1;
}

void SDL_PauseAudioDevice(SDL_AudioDeviceID, int pause)
{
    std::lock_guard<std::mutex> mixing(g_mixer);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_paused = pause != 0;
}

void SDL_CloseAudioDevice(SDL_AudioDeviceID)
{
    {
        // As SDL's: paused first, once no pull is mixing, so that nothing is
        // pulled while it waits.
        std::lock_guard<std::mutex> mixing(g_mixer);
        std::lock_guard<std::mutex> lock(g_mutex);
        g_paused = true;
    }
    std::unique_lock<std::mutex> lock(g_mutex);
    g_closing = true;
    // A test that never lets go fails on a stuck closing, not a hang.
    g_changed.wait_for(lock, std::chrono::seconds(10), [] { return !g_closeHeld; });
    g_closing = false;
    g_callback = nullptr;
    g_user = nullptr;
}

} // extern "C"
