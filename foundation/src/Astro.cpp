#include "foundation/Astro.h"

#include <cmath>
#include <numbers>

namespace
{

constexpr double RadDeg = 180.0 / std::numbers::pi;
constexpr double DegRad = std::numbers::pi / 180.0;

// The sun's apparent radius at one astronomical unit, in degrees.
constexpr double SunRadius = 0.2666;

double sind(double x) { return std::sin(x * DegRad); }
double cosd(double x) { return std::cos(x * DegRad); }
double acosd(double x) { return RadDeg * std::acos(x); }
double atan2d(double y, double x) { return RadDeg * std::atan2(y, x); }

} // namespace

long DaysSince2000Jan0(int year, int month, int day)
{
    return 367L * year - (7L * (year + (month + 9) / 12)) / 4 + (275L * month) / 9 + day - 730530L;
}

double revolution(double x)
{
    const double reduced = x - 360.0 * std::floor(x / 360.0);
    // A tiny negative angle can round up to exactly 360.
    return reduced >= 360.0 ? 0.0 : reduced;
}

double rev180(double x)
{
    const double reduced = x - 360.0 * std::floor(x / 360.0 + 0.5);
    return reduced >= 180.0 ? -180.0 : reduced;
}

double GMST0(double d)
{
    // 818.9874 = 180 + 356.0470 + 282.9404; 0.985647352 = 0.9856002585 + 4.70935e-5.
    return revolution(818.9874 + 0.985647352 * d);
}

void sunpos(double d, double& lon, double& r)
{
    const double M = revolution(356.0470 + 0.9856002585 * d);
    const double w = 282.9404 + 4.70935e-5 * d;
    const double e = 0.016709 - 1.151e-9 * d;

    const double E = M + e * RadDeg * sind(M) * (1.0 + e * cosd(M));
    const double x = cosd(E) - e;
    const double y = std::sqrt(1.0 - e * e) * sind(E);
    r = std::sqrt(x * x + y * y);
    const double v = atan2d(y, x);
    lon = v + w;
    if (lon >= 360.0)
        lon -= 360.0;
}

void sun_RA_dec(double d, double& RA, double& dec, double& r)
{
    double lon = 0.0;
    sunpos(d, lon, r);

    double x = r * cosd(lon);
    double y = r * sind(lon);
    const double obl_ecl = 23.4393 - 3.563e-7 * d;
    const double z = y * sind(obl_ecl);
    y = y * cosd(obl_ecl);

    RA = atan2d(y, x);
    dec = atan2d(z, std::sqrt(x * x + y * y));
}

int __sunriset__(int year, int month, int day, double lon, double lat, double altit,
                 int upperLimb, double& rise, double& set)
{
    // Day number at the local noon of the longitude.
    const double d = static_cast<double>(DaysSince2000Jan0(year, month, day)) + 0.5 - lon / 360.0;

    const double sidtime = revolution(GMST0(d) + 180.0 + lon);

    double sRA = 0.0;
    double sdec = 0.0;
    double sr = 0.0;
    sun_RA_dec(d, sRA, sdec, sr);

    // The meridian crossing nearest the local mean noon (12 - lon/15 hours
    // UT), not the one nearest 12 UT: near the date line both lie about
    // midnight UT, and taking the crossing of the day before or after on
    // some dates would give one day's times twice and leave the next out.
    const double tsouth = 12.0 - lon / 15.0 - rev180(sidtime - lon - sRA) / 15.0;

    if (upperLimb)
        altit -= SunRadius / sr;

    const double cost = (sind(altit) - sind(lat) * sind(sdec)) / (cosd(lat) * cosd(sdec));
    int code = 0;
    double t = 0.0;
    if (cost >= 1.0)
    {
        code = -1;
        t = 0.0;
    }
    else if (cost <= -1.0)
    {
        code = +1;
        t = 12.0;
    }
    else
    {
        t = acosd(cost) / 15.0;
    }

    rise = tsouth - t;
    set = tsouth + t;
    return code;
}
