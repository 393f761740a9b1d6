/*
 * Plays one sound file through the static SoundEngine, optionally linked to a second song that it
 * can hand playback to and take it back from at a matching position. Load creates the sound and
 * loads the linked chain, and the playback calls reload before driving the sound. An engine error
 * is stored through SetError, which drops the sound, so the query and control calls return early
 * until a later Load clears it. A thread-local count limits how deep linked songs are read, and
 * FollowLinkedSongs checks a chain for loops and length.
 */
#include "locations/Song.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <unordered_set>

#include "engine/QuorinException.h"
#include "engine/Sound.h"
#include "engine/SoundEngine.h"
#include "foundation/Log.h"
#include "foundation/Text.h"

SoundEngine* Song::Engine = nullptr;

namespace
{

// The songs of this thread whose linked song is being read (Song::load).
thread_local size_t g_linkedReads = 0;

} // namespace

Song::Song(const std::string& path)
{
    // The whole buffer is zeroed first, so every byte after the copied path is zero.
    std::memset(m_path, 0, sizeof m_path);
    CopyStringToBuffer(path, m_path, sizeof m_path);
}

float Song::ClampVolume(float volume)
{
    // NaN becomes full volume, and any other value is clamped to 0 through 1.
    return std::isnan(volume) ? 1.0f : std::clamp(volume, 0.0f, 1.0f);
}

Song::~Song()
{
    LogLine("Song dtor: %s", m_path);
}

void Song::Load()
{
    // Engine must be set before any song loads.
    if (Engine == nullptr)
        throw std::runtime_error("Song: SoundEngine pointer is null!");
    // The old sound and error are cleared first, so each load starts fresh and a failed one leaves
    // no sound behind.
    m_sound.reset();
    m_errorText.clear();
    try
    {
        m_sound = Engine->CreateSound(m_path);
        if (m_linked)
        {
            m_linked->Load();
            if (!m_linked->HasError())
            {
                // The offset range runs from minus this song's length to the linked song's length;
                // for example, lengths 90000 and 60000 give -90000 to 60000.
                m_offsetMin = -static_cast<int32_t>(m_sound->GetLength());
                m_offsetMax = static_cast<int32_t>(m_linked->m_length);
            }
        }
        m_length = m_sound->GetLength();
    }
    catch (const Quorin::SoundFileException& error)
    {
        SetError(error);
    }
}

void Song::Play()
{
    try
    {
        // Each play reloads the sound, so playback starts on a newly created sound object.
        Load();
        if (HasError())
            return;
        m_sound->Play();
        m_sound->SetVolume(m_volume);
        m_sound->SetPosition(m_start);
    }
    catch (const Quorin::SoundEngineException& error)
    {
        SetError(error);
    }
}

void Song::PlayFrom(unsigned position)
{
    try
    {
        Load();
        if (HasError())
            return;
        // A position at or past the end starts from 0 instead.
        if (position >= m_length)
            position = 0;
        m_sound->Play();
        m_sound->SetVolume(m_volume);
        m_sound->SetPosition(position);
    }
    catch (const Quorin::SoundEngineException& error)
    {
        SetError(error);
    }
}

void Song::Stop()
{
    if (m_sound == nullptr || HasError())
        return;
    try
    {
        m_sound->Stop();
    }
    catch (const Quorin::SoundEngineException& error)
    {
        SetError(error);
    }
    // The linked song is stopped too, whether or not this song's stop succeeded.
    if (m_linked)
        m_linked->Stop();
}

void Song::UnloadSounds()
{
    m_sound.reset();
    if (m_linked)
        m_linked->UnloadSounds();
}

bool Song::IsPlaying()
{
    if (m_sound == nullptr || HasError())
        return false;
    try
    {
        return m_sound->IsPlaying();
    }
    catch (const Quorin::SoundEngineException& error)
    {
        SetError(error);
        return false;
    }
}

bool Song::IsPaused()
{
    if (m_sound == nullptr || HasError())
        return false;
    try
    {
        return m_sound->IsPaused();
    }
    catch (const Quorin::SoundEngineException& error)
    {
        SetError(error);
        return false;
    }
}

void Song::SetPaused(bool paused)
{
    if (m_sound == nullptr || HasError())
        return;
    try
    {
        m_sound->SetPaused(paused);
    }
    catch (const Quorin::SoundEngineException& error)
    {
        SetError(error);
    }
}

unsigned Song::GetPosition()
{
    if (m_sound == nullptr || HasError())
        return 0;
    try
    {
        return m_sound->GetPosition();
    }
    catch (const Quorin::SoundEngineException& error)
    {
        SetError(error);
        return 0;
    }
}

bool Song::IsAtEnd()
{
    if (m_sound == nullptr || HasError())
        return false;
    try
    {
        // Reports the end only when the engine gives a position exactly equal to the length.
        return m_sound->GetPosition() == m_sound->GetLength();
    }
    catch (const Quorin::SoundEngineException& error)
    {
        SetError(error);
        return false;
    }
}

void Song::SetVolume(float volume)
{
    // The volume is only set on a playing sound, and it is not kept in m_volume.
    if (!IsPlaying())
        return;
    try
    {
        m_sound->SetVolume(volume);
    }
    catch (const Quorin::SoundEngineException& error)
    {
        SetError(error);
    }
}

void Song::SwitchToLinked(bool toLinked)
{
    // Both songs need their sounds: a linked song whose sound was released on
    // its own has nothing to start or to stop.
    if (!m_linked || m_sound == nullptr || m_linked->m_sound == nullptr || HasError() || m_linked->HasError())
        return;
    try
    {
        if (toLinked)
        {
            if (m_linked->IsPlaying())
                return;
            const uint32_t position = m_sound->GetPosition();
            // Example: position 5000 with offset -8000 gives -3000, which is raised to 0; offset
            // 70000 on a linked song 60000 long gives 75000, which is lowered to 59999.
            int64_t target = static_cast<int64_t>(position) + m_offset;
            target = std::min<int64_t>(target, static_cast<int64_t>(m_linked->m_length) - 1);
            target = std::max<int64_t>(target, 0);
            m_linked->m_sound->Play();
            m_linked->m_sound->SetPosition(static_cast<unsigned>(target));
            m_linked->m_sound->SetVolume(m_linked->m_volume);
            m_sound->Stop();
            // These two positions let the switch back work out where this song would be by then.
            m_switchPosition = position;
            m_linkedStart = static_cast<uint32_t>(target);
        }
        else
        {
            if (!m_linked->IsPlaying())
                return;
            // Where this song would be now: unsigned arithmetic, so a linked
            // song that went back before its start gives a position past the
            // end, and nothing happens.
            const uint32_t resume = m_switchPosition - m_linkedStart + m_linked->m_sound->GetPosition();
            // Example: switched at 5000 with the linked song started at 2000 and now at 3500, this
            // song resumes at 6500.
            if (resume >= m_length)
                return;
            m_sound->Play();
            m_sound->SetPosition(resume);
            m_sound->SetVolume(m_volume);
            m_linked->Stop();
        }
    }
    catch (const Quorin::SoundEngineException& error)
    {
        SetError(error);
    }
}

void Song::SetError(const std::exception& error)
{
    // The text stays until the next Load clears it.
    m_errorText = error.what();
    m_sound.reset();
}

Song::LinkedRead::LinkedRead(const char* path)
{
    // The first song of a chain reads its linked song with no count, so a
    // song read with MaxLinkedSongs + 1 songs before it is one link too many.
    if (g_linkedReads > MaxLinkedSongs)
    {
        throw cereal::Exception("Song: '" + std::string(path) + "' is linked after more than " +
                                std::to_string(MaxLinkedSongs) + " songs");
    }
    // The count is per thread and the destructor lowers it, so nested reads of a chain unwind it
    // in order; a constructor that throws never raises it.
    ++g_linkedReads;
}

Song::LinkedRead::~LinkedRead()
{
    --g_linkedReads;
}

Song::LinkedChain Song::FollowLinkedSongs() const
{
    // Any loop on the chain counts: following it would never end. The walk
    // stops past the limit, so that each song of a loaded chain checks only
    // a few after it.
    std::unordered_set<const Song*> seen{this};
    // seen starts with this song, so a chain leading back to it counts as a loop.
    size_t count = 0;
    for (const Song* song = m_linked.get(); song != nullptr; song = song->m_linked.get())
    {
        if (!seen.insert(song).second)
            return LinkedChain::Loops;
        if (++count > MaxLinkedSongs)
            return LinkedChain::TooLong;
    }
    return LinkedChain::Ends;
}
