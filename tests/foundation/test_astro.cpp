#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/Astro.h"

namespace
{

constexpr double Minute = 1.0 / 60.0;

// hours:minutes as hours
constexpr double HM(int hours, int minutes)
{
    return hours + minutes / 60.0;
}

} // namespace

TEST(Astro, DayCountStartsAtTheLastDayOf1999)
{
    EXPECT_EQ(DaysSince2000Jan0(2000, 1, 1), 1);
    EXPECT_EQ(DaysSince2000Jan0(1999, 12, 31), 0);
    EXPECT_EQ(DaysSince2000Jan0(2000, 3, 1), 61); // 2000 is a leap year
    EXPECT_EQ(DaysSince2000Jan0(2016, 3, 1) - DaysSince2000Jan0(2016, 2, 28), 2);
    EXPECT_EQ(DaysSince2000Jan0(2017, 3, 1) - DaysSince2000Jan0(2017, 2, 28), 1);
    EXPECT_EQ(DaysSince2000Jan0(2017, 1, 1) - DaysSince2000Jan0(2016, 1, 1), 366);
}

TEST(Astro, AngleReduction)
{
    struct Case { double in, revolution, rev180; };
    const std::vector<Case> cases = {
        {0.0, 0.0, 0.0},       {359.5, 359.5, -0.5},   {360.0, 0.0, 0.0},
        {-30.0, 330.0, -30.0}, {725.0, 5.0, 5.0},      {180.0, 180.0, -180.0},
        {-180.0, 180.0, -180.0}, {-1e-14, 0.0, -1e-14}, {190.0, 190.0, -170.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        EXPECT_NEAR(revolution(c.in), c.revolution, 1e-9);
        EXPECT_NEAR(rev180(c.in), c.rev180, 1e-9);
        EXPECT_GE(revolution(c.in), 0.0);
        EXPECT_LT(revolution(c.in), 360.0);
        EXPECT_GE(rev180(c.in), -180.0);
        EXPECT_LT(rev180(c.in), 180.0);
    }
}

TEST(Astro, SunPositionAtKnownInstants)
{
    // 2000-01-01 12:00 UT (d = 1.5): the sun near perihelion at longitude about 280.4,
    // right ascension about 18h45m, declination about -23.0 degrees.
    double lon = 0.0;
    double r = 0.0;
    sunpos(1.5, lon, r);
    EXPECT_NEAR(lon, 280.37, 0.05);
    EXPECT_NEAR(r, 0.98333, 0.0002);

    double ra = 0.0;
    double dec = 0.0;
    double dist = 0.0;
    sun_RA_dec(1.5, ra, dec, dist);
    EXPECT_NEAR(revolution(ra), 281.29, 0.05);
    EXPECT_NEAR(dec, -23.03, 0.05);
    EXPECT_DOUBLE_EQ(dist, r);

    // The March equinox of 2017 fell on 20 March at 10:29 UT.
    const double equinox = DaysSince2000Jan0(2017, 3, 20) + HM(10, 29) / 24.0;
    sunpos(equinox, lon, r);
    EXPECT_NEAR(rev180(lon), 0.0, 0.05);
    sun_RA_dec(equinox, ra, dec, dist);
    EXPECT_NEAR(dec, 0.0, 0.05);

    // Longitude stays in 0 up to below 360 over a long run of days.
    for (double d = -4000.0; d < 12000.0; d += 0.73)
    {
        sunpos(d, lon, r);
        ASSERT_GE(lon, 0.0) << d;
        ASSERT_LT(lon, 360.0) << d;
    }
}

TEST(Astro, SiderealTimeAtMidnight)
{
    // Greenwich mean sidereal time at 2000-01-01 0h UT was 6h 39m 52s.
    EXPECT_NEAR(GMST0(1.0), (6.0 + 39.0 / 60.0 + 52.0 / 3600.0) * 15.0, 0.02);
    EXPECT_GE(GMST0(-100000.0), 0.0);
    EXPECT_LT(GMST0(100000.0), 360.0);
}

TEST(Astro, SunriseAndSunsetMatchPublishedTimes)
{
    // Published local times converted to hours UT of the given date; a set after
    // midnight UT is above 24, a rise before it below 0.
    struct Case
    {
        const char* place;
        int year, month, day;
        double lon, lat;
        double rise, set;
    };
    const std::vector<Case> cases = {
        // 5:15 am / 8:29 pm CDT
        {"Chicago, June solstice", 2017, 6, 21, -87.6298, 41.8781, HM(10, 15), HM(25, 29)},
        // 7:15 am / 4:22 pm CST
        {"Chicago, December solstice", 2017, 12, 21, -87.6298, 41.8781, HM(13, 15), HM(22, 22)},
        // 5:25 am / 8:31 pm EDT
        {"New York, June solstice", 2017, 6, 21, -74.0060, 40.7128, HM(9, 25), HM(24, 31)},
        // 7:16 am / 4:32 pm EST
        {"New York, December solstice", 2017, 12, 21, -74.0060, 40.7128, HM(12, 16), HM(21, 32)},
        // 4:43 am / 9:21 pm BST
        {"London, June solstice", 2017, 6, 21, -0.1278, 51.5074, HM(3, 43), HM(20, 21)},
        // 4:20 am / 11:42 pm AKDT
        {"Anchorage, June solstice", 2017, 6, 21, -149.9003, 61.2181, HM(12, 20), HM(31, 42)},
        // 7:00 am / 4:54 pm AEST: the rise is on the evening before in UT
        {"Sydney, June solstice", 2017, 6, 21, 151.2093, -33.8688, HM(-3, 0), HM(6, 54)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.place);
        double rise = 0.0;
        double set = 0.0;
        EXPECT_EQ(__sunriset__(c.year, c.month, c.day, c.lon, c.lat, SunriseAltitude, 1, rise, set), 0);
        EXPECT_NEAR(rise, c.rise, 2 * Minute);
        EXPECT_NEAR(set, c.set, 2 * Minute);
    }
}

TEST(Astro, CivilTwilightUsesTheSunsCentre)
{
    // Chicago, 2017-06-21: civil dawn 4:42 am, dusk 9:03 pm CDT.
    double dawn = 0.0;
    double dusk = 0.0;
    EXPECT_EQ(__sunriset__(2017, 6, 21, -87.6298, 41.8781, CivilTwilightAltitude, 0, dawn, dusk), 0);
    EXPECT_NEAR(dawn, HM(9, 42), 2 * Minute);
    EXPECT_NEAR(dusk, HM(26, 3), 2 * Minute);

    // Sunrise and sunset lie between dawn and dusk, symmetric about the meridian time.
    double rise = 0.0;
    double set = 0.0;
    __sunriset__(2017, 6, 21, -87.6298, 41.8781, SunriseAltitude, 1, rise, set);
    EXPECT_GT(rise, dawn);
    EXPECT_LT(set, dusk);
    EXPECT_NEAR((rise + set) / 2.0, (dawn + dusk) / 2.0, 1e-9);

    // The upper limb rises earlier than the centre at the same altitude.
    double centreRise = 0.0;
    double centreSet = 0.0;
    __sunriset__(2017, 6, 21, -87.6298, 41.8781, SunriseAltitude, 0, centreRise, centreSet);
    EXPECT_LT(rise, centreRise);
    EXPECT_GT(set, centreSet);
}

TEST(Astro, PolarDayAndNight)
{
    double rise = 0.0;
    double set = 0.0;
    EXPECT_EQ(__sunriset__(2017, 6, 21, 0.0, 80.0, SunriseAltitude, 1, rise, set), +1);
    EXPECT_NEAR(set - rise, 24.0, 1e-9);
    const double northNoon = (rise + set) / 2.0;

    EXPECT_EQ(__sunriset__(2017, 6, 21, 0.0, -80.0, SunriseAltitude, 1, rise, set), -1);
    EXPECT_EQ(rise, set);
    // Both report the meridian time of the same place and day.
    EXPECT_NEAR(rise, northNoon, 1e-9);
    EXPECT_NEAR(rise, 12.0, 5 * Minute);

    // Six months later the roles swap.
    EXPECT_EQ(__sunriset__(2017, 12, 21, 0.0, 80.0, CivilTwilightAltitude, 0, rise, set), -1);
    EXPECT_EQ(__sunriset__(2017, 12, 21, 0.0, -80.0, CivilTwilightAltitude, 0, rise, set), +1);
}

TEST(Astro, EachDatesTimesFollowTheDayBeforeAlsoNearTheDateLine)
{
    // Where the sun crosses the meridian near midnight UT (the Aleutians, the
    // date line), the times of each date still belong to that date's local
    // day: its meridian time lies within the equation of time of the local
    // mean noon, less than a minute from the day before's in hours of its
    // own date, with no day left out.
    const double longitudes[] = {-180.0, -179.9, -176.634, -170.0, -93.6, 0.0, 139.7, 176.0, 179.9, 180.0};
    for (const double lon : longitudes)
    {
        SCOPED_TRACE(lon);
        double previousNoon = 0.0;
        for (int day = 0; day < 366; ++day)
        {
            double rise = 0.0;
            double set = 0.0;
            ASSERT_EQ(__sunriset__(2024, 1, 1 + day, lon, 51.874, SunriseAltitude, 1, rise, set), 0);
            const double noon = (rise + set) / 2.0;
            ASSERT_NEAR(noon, 12.0 - lon / 15.0, 17 * Minute) << "day " << day;
            if (day > 0)
            {
                ASSERT_NEAR(noon - previousNoon, 0.0, Minute) << "day " << day;
            }
            previousNoon = noon;
        }
    }
}
