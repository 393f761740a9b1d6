// Longitude/latitude to pixel of a map picture: a linear mapping between the
// picture's two corner positions, corrected along each axis by a factor
// interpolated from calibration points (known positions with their pixels).
//
// Calibration points are added in ascending order of their longitude or
// latitude, then BuildCorrectionTables is called once. An axis without
// calibration points is mapped linearly. Positions are x = longitude,
// y = latitude in degrees, west and south negative.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

class LongLatMap
{
public:
    // A key (longitude or latitude) with a pixel coordinate or a factor.
    using Pair = std::pair<float, float>;

    // Everything zero.
    LongLatMap() = default;
    // size: width and height of the picture; topLeft: position of pixel
    // (0, 0); bottomRight: position of pixel (width, height).
    LongLatMap(const glm::ivec2& size, const glm::vec2& topLeft, const glm::vec2& bottomRight);

    // Append one calibration point: (longitude, pixel x) or (latitude, pixel y).
    void AddLongitudeCalibration(const Pair& point);
    void AddLatitudeCalibration(const Pair& point);

    // Builds both correction tables from the calibration lists (factor =
    // calibrated pixel / linear pixel).
    void BuildCorrectionTables();

    // The uncorrected pixel, in float.
    glm::vec2 LinearPixel(const glm::vec2& longLat) const;
    // The corrected pixel before rounding.
    glm::vec2 CorrectedPixel(const glm::vec2& longLat) const;
    // The corrected pixel rounded to the nearest integer, halves away from
    // zero. A coordinate beyond the int range (or not a number) gives the
    // smallest int.
    glm::ivec2 LongLatToPixel(const glm::vec2& longLat) const;

    // Parses two decimal texts ("-?\d{1,3}\.\d{1,30}", whole text) into
    // (longitude, latitude); throws ZephraException naming the bad one.
    static glm::vec2 StringToVec(const std::string& longitude, const std::string& latitude);

    glm::ivec2 GetSize() const { return {m_width, m_height}; }
    const std::vector<Pair>& LatitudeCorrections() const { return m_latCorrection; }
    const std::vector<Pair>& LongitudeCorrections() const { return m_lonCorrection; }

private:
    // The factor of v in a table, or 1 for an empty table.
    static float CorrectionFactor(const std::vector<Pair>& table, float v);

    std::vector<Pair> m_latCalibration;
    std::vector<Pair> m_latCorrection;
    std::vector<Pair> m_lonCalibration;
    std::vector<Pair> m_lonCorrection;
    int m_width = 0;
    int m_height = 0;
    glm::vec2 m_topLeft{0.0f};
    glm::vec2 m_bottomRight{0.0f};
};
