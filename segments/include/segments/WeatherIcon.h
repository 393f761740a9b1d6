// The weather picture of a broadcast screen: an icon picture of the archive,
// either still (the whole picture) or a strip of seven frames side by side
// that loops at 7.7 frames per second of simulated time.
//
// A screen keeps a table of icons keyed by the icon names that the data sets
// deliver ("PartlyCloudy1", "Rain", ...; a trailing "1" is a day picture,
// "0" its night twin), configures the whole table once and loads only the
// icon that its data asks for. The icon names come from the data server, so a
// name the table lacks, or a picture the archive lacks, must not end the
// program: FindWeatherIcon and WeatherIcon::TryLoad report them as results
// and log the cause, and the screen shows its unavailable form.
//
// Main thread only: loading makes a texture in the GL context.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/Drawable.h"

class WeatherIcon : public Quorin::Sprite
{
public:
    static constexpr uint8_t StripFrames = 7;
    static constexpr float FramesPerSecond = 7.7f;

    WeatherIcon() = default;
    WeatherIcon(const WeatherIcon&) = default;
    WeatherIcon& operator=(const WeatherIcon&) = default;
    ~WeatherIcon() = default;

    // Configures the icon; loads nothing.
    void Set(const std::string& picture, bool animated, const glm::vec2& position, const glm::vec2& offset);
    // Configures the icon of a table whose screen sets the picture name and
    // the position when it places the icon.
    void SetAnimated(bool animated, const glm::vec2& offset);

    // Loads the picture and sets the strip up. An empty picture name leaves
    // an icon that draws nothing. A picture the archive lacks or cannot
    // decode throws the archive's ZephraException.
    void Load();
    // Load for a picture that server data chose: a picture the archive lacks
    // or cannot decode is logged under the caller's name and gives false,
    // with the icon drawing nothing.
    bool TryLoad(const std::string& caller);
    // The part of Load that hands the texture to the sprite; a null texture
    // draws nothing. A second load replaces the first picture.
    void SetupStrip(bool animated, const std::shared_ptr<Quorin::GLTexture>& texture, const glm::vec2& offset,
                    const glm::vec2& position);

    // Archive name of the picture, "CurrentConditionsIcons/Clear1" for example.
    std::string m_picture;
};

// A screen's icons by icon name as the data spell it (case-sensitive).
using WeatherIconTable = std::map<std::string, WeatherIcon>;

// Icon names that a screen shows with another entry of its table, for names
// whose own picture the archive does not ship: data name -> table name.
using WeatherIconSubstitutes = std::map<std::string, std::string>;

// The table's entry for the data's icon name (entry->first is the name found,
// entry->second its icon). A name with a substitute is looked up as the
// substitute, which is logged once per name for the run. A name that the
// table lacks gives null and logs the caller and the name.
WeatherIconTable::value_type* FindWeatherIcon(WeatherIconTable& table, const std::string& name,
                                              const std::string& caller,
                                              const WeatherIconSubstitutes* substitutes = nullptr);
