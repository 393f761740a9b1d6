// The shared libraries of the sound files: libsndfile (the sampled formats),
// libopenmpt (tracker modules), and those of the two rarely played kinds,
// FFmpeg (Windows Media Audio in ASF files) and FluidSynth (MIDI files).
// They bring most of the libraries a process would otherwise map before
// main, while nothing sounds until long after the first frame, so the
// program loads each by its exact soname when the first file that needs it
// is opened. A library that cannot be loaded makes those files fail as an
// unsupported format does, with the reason logged once; the other kinds play
// on. SDL, which brings many more for the audio device alone, is loaded the
// same way when the device is opened; without it the sound runs silent, as
// it does without a device.
#pragma once

#include <string>
#include <vector>

namespace Quorin::Audio
{

// The sonames loaded on first use: the four of FFmpeg, then FluidSynth's,
// libsndfile's and libopenmpt's.
std::vector<std::string> CodecLibrarySonames();

// The soname of SDL, loaded when the audio device is opened.
std::string SoundDeviceLibrarySoname();

// Tests: from the next use on, loads replacement (a file name or path) in
// place of the library with this soname (one of the above or SDL's); an empty replacement restores the
// soname. Forgets what was resolved, so the next use resolves again.
void ReplaceCodecLibraryForTesting(const std::string& soname, const std::string& replacement);

} // namespace Quorin::Audio
