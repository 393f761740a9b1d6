// A piece of music of a playlist entry: one music file with its playback
// settings, and an optional linked song that replaces it while a vertical
// bulletin scroll is on screen. Main thread only.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include <cereal/cereal.hpp>
#include <cereal/types/memory.hpp>

#include "feeds/ArchiveReading.h"
#include "feeds/FixedArrayArchive.h"

class Sound;
class SoundEngine;

class Song
{
public:
    // The sound engine through which every song makes its sound; null until
    // the application has initialised its engine.
    static SoundEngine* Engine;

    static constexpr size_t PathSize = 4096;
    // The most songs that a loaded song may have linked after it, one after
    // the other: the editor links a song of its own to a song, never one
    // that has a linked song itself.
    static constexpr size_t MaxLinkedSongs = 64;

    // Copies at most 4095 characters of the path; every other field at its
    // default (start 0, offset 0, volume 1, no linked song, narration off at
    // volume 1), every runtime field 0 and no sound.
    explicit Song(const std::string& path = std::string());
    // Logs "Song dtor: <path>".
    ~Song();
    Song(const Song&) = delete;
    Song& operator=(const Song&) = delete;

    // (Re)creates the sound from the path, and the linked song's, and takes
    // their lengths. A file that cannot be read puts the song in error with
    // the engine's text; no engine throws std::runtime_error.
    void Load();
    // Load, then play from the start position at the song's volume.
    void Play();
    // Load, then play from the position (0 when it is at or past the end).
    void PlayFrom(unsigned position);
    // Stops the sound, then the linked song's.
    void Stop();
    // Releases the sound, and the linked song's; error texts stay.
    void UnloadSounds();

    bool IsPlaying();
    bool IsPaused();
    void SetPaused(bool paused);
    // Milliseconds; 0 without a sound or in error.
    unsigned GetPosition();
    bool IsAtEnd();
    // Only while playing; the song's own volume setting is unchanged.
    void SetVolume(float volume);
    void RestoreVolume() { SetVolume(m_volume); }

    // true: continue in the linked song at the equivalent position (shifted
    // by the offset) and stop this one; false: resume this song where it would
    // be had it played on, and stop the linked one.
    void SwitchToLinked(bool toLinked);

    // Puts the song in error with the exception's text and releases the sound.
    void SetError(const std::exception& error);
    bool HasError() const { return !m_errorText.empty(); }

    // Saved form: the path (4096 bytes), start, offset, volume, the linked
    // song (a shared pointer), narration enabled (1 byte), narration volume.
    // Loading makes the path a clean text whatever the file held
    // (fixed_array::LoadText), keeps both volumes in 0..1 as the editor does
    // (ClampVolume), and refuses a chain of linked songs that leads back to
    // itself or is longer than MaxLinkedSongs.
    template <class Archive>
    void save(Archive& archive, const std::uint32_t /*version*/) const
    {
        fixed_array::Save(archive, m_path);
        archive(m_start, m_offset, m_volume, m_linked, m_narrationEnabled, m_narrationVolume);
    }

    template <class Archive>
    void load(Archive& archive, const std::uint32_t /*version*/)
    {
        fixed_array::LoadText(archive, m_path);
        archive(m_start, m_offset, m_volume);
        {
            // The linked song is read inside this read, and its own linked
            // song inside that: a chain past the limit is refused as it
            // passes it, not read to its end first, which for one of 20,000
            // songs (82 MB) ran the stack out.
            const LinkedRead nested(m_path);
            archive_reading::LoadTracked(archive, m_linked);
        }
        const LinkedChain chain = FollowLinkedSongs();
        if (chain != LinkedChain::Ends)
        {
            m_linked.reset();
            throw cereal::Exception("Song: the linked songs of '" + std::string(m_path) +
                                    (chain == LinkedChain::Loops ? "' form a loop"
                                                                 : "' are more than " + std::to_string(MaxLinkedSongs)));
        }
        archive(m_narrationEnabled, m_narrationVolume);
        m_volume = ClampVolume(m_volume);
        m_narrationVolume = ClampVolume(m_narrationVolume);
    }

    // A volume in the editor's 0..1, for one read from a file or typed: one
    // that is no number (which the sound layer refuses) is a new song's 1.
    static float ClampVolume(float volume);

    char m_path[PathSize];
    uint32_t m_start = 0;      // ms, where Play starts
    uint32_t m_length = 0;     // ms, of the loaded sound (runtime)
    int32_t m_offset = 0;      // ms, where the linked song starts relative to this song's position
    float m_volume = 1.0f;     // 0 to 1
    std::shared_ptr<Song> m_linked; // played during the vertical bulletin scroll
    uint8_t m_narrationEnabled = 0;
    float m_narrationVolume = 1.0f;

    // Runtime only.
    uint32_t m_switchPosition = 0; // this song's position at the last switch to the linked song
    uint32_t m_linkedStart = 0;    // where the linked song started at that switch
    std::string m_errorText;       // empty when usable
    std::unique_ptr<Sound> m_sound;
    int32_t m_offsetMin = 0;       // allowed offsets: -length ...
    int32_t m_offsetMax = 0;       // ... to the linked song's length

private:
    enum class LinkedChain
    {
        Ends,    // within MaxLinkedSongs songs
        Loops,   // runs into a loop before that
        TooLong, // goes on past MaxLinkedSongs
    };
    // Follows the linked songs from this one, at most MaxLinkedSongs + 1 of
    // them.
    LinkedChain FollowLinkedSongs() const;

    // Counts the songs of this thread whose linked song is being read; the
    // song read after MaxLinkedSongs links throws cereal::Exception.
    class LinkedRead
    {
    public:
        explicit LinkedRead(const char* path);
        ~LinkedRead();
        LinkedRead(const LinkedRead&) = delete;
        LinkedRead& operator=(const LinkedRead&) = delete;
    };
};

CEREAL_CLASS_VERSION(Song, 1);
