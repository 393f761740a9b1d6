// WeatherIcon: configuring, loading and looking up the weather pictures.
#include "segments/WeatherIcon.h"

#include <set>

#include "foundation/DataManager.h"
#include "foundation/Exceptions.h"
#include "foundation/Log.h"

namespace
{

// The colour that SetupStrip hands to InitStrip for every strip.
constexpr RGBAColor Opaque{255, 255, 255, 255};

} // namespace

void WeatherIcon::Set(const std::string& picture, bool animated, const glm::vec2& position,
                      const glm::vec2& offset)
{
    // Only stored here; Load is what looks up the picture.
    m_picture = picture;
    m_playing = animated;
    m_position = position;
    m_drawOffset = offset;
}

void WeatherIcon::SetAnimated(bool animated, const glm::vec2& offset)
{
    m_playing = animated;
    m_drawOffset = offset;
}

void WeatherIcon::Load()
{
    // An empty picture name gives a strip with no texture and a zero offset, without asking
    // DataManager for anything.
    if (m_picture.empty())
    {
        SetupStrip(m_playing, nullptr, glm::vec2(0.0f), m_position);
        return;
    }
    SetupStrip(m_playing, DataManager::GetTexture(m_picture, glm::vec2(0.0f), glm::vec2(0.0f)), m_drawOffset,
               m_position);
}

bool WeatherIcon::TryLoad(const std::string& caller)
{
    try
    {
        // Only a ZephraException is caught; any other exception from Load passes through.
        Load();
        return true;
    }
    catch (const ZephraException& error)
    {
        LogLine("%s: weather picture \"%s\" not available: %s", caller.c_str(), m_picture.c_str(), error.what());
        // After a failure the icon keeps its animation flag and position but shows no picture.
        SetupStrip(m_playing, nullptr, glm::vec2(0.0f), m_position);
        return false;
    }
}

void WeatherIcon::SetupStrip(bool animated, const std::shared_ptr<Quorin::GLTexture>& texture,
                             const glm::vec2& offset, const glm::vec2& position)
{
    // InitStrip appends its texture; an icon shows one picture, the last loaded.
    m_sheets.clear();
    // Clearing the animation state as well makes the new strip start from its default state, not
    // from the old strip's.
    m_anim = Quorin::SpriteAnimState{};
    InitStrip(animated, texture, StripFrames, Opaque, FramesPerSecond, offset, position);
}

WeatherIconTable::value_type* FindWeatherIcon(WeatherIconTable& table, const std::string& name,
                                              const std::string& caller, const WeatherIconSubstitutes* substitutes)
{
    std::string wanted = name;
    if (substitutes != nullptr)
    {
        // The substitute is looked up by the original name only once, so a substitute that itself
        // has a substitute is not followed further.
        const auto substitute = substitutes->find(name);
        if (substitute != substitutes->end())
        {
            // The same name comes back with every showing; once is enough to explain it.
            static std::set<std::string> logged;
            // The set is static, so the once-only rule holds for each caller and name pair across
            // every table and every call.
            if (logged.insert(caller + '\n' + name).second)
                LogLine("%s: no picture for weather icon \"%s\", showing \"%s\" instead", caller.c_str(),
                        name.c_str(), substitute->second.c_str());
            wanted = substitute->second;
        }
    }
    const auto found = table.find(wanted);
    if (found == table.end())
    {
        // Unlike a substitution, a missing icon is logged on every call.
        LogLine("%s: no weather icon named \"%s\"", caller.c_str(), wanted.c_str());
        return nullptr;
    }
    // The result points at the table's own entry, not a copy, and null means no icon.
    return &*found;
}
