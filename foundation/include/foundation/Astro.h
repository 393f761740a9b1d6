// Sun position and the times at which the sun crosses a given altitude.
// Angles are in degrees, times of day in hours UT; latitudes are positive
// north, longitudes positive east.
#pragma once

// Altitudes used with __sunriset__: sunrise and sunset at the sun's upper
// limb, and civil twilight at the sun's centre.
inline constexpr double SunriseAltitude = -35.0 / 60.0;
inline constexpr double CivilTwilightAltitude = -6.0;

// Days from 2000-01-00 (31 December 1999) to the date, with truncating
// integer divisions: 2000-01-01 gives 1.
long DaysSince2000Jan0(int year, int month, int day);

// Reduces an angle to 0 up to below 360 degrees.
double revolution(double x);
// Reduces an angle to -180 up to below 180 degrees.
double rev180(double x);
// Greenwich mean sidereal time at 0h UT of day number d, in degrees.
double GMST0(double d);

// The sun's true ecliptic longitude (degrees, 0 up to below 360) and its
// distance (astronomical units) for day number d.
void sunpos(double d, double& lon, double& r);

// The sun's right ascension and declination (degrees) and distance (AU).
void sun_RA_dec(double d, double& RA, double& dec, double& r);

// Times (hours UT, possibly below 0 or at/above 24) at which the sun's centre,
// or with upperLimb set its upper limb, crosses the altitude on the date, as
// a day of the longitude's local mean time: the meridian time lies within
// minutes of 12 - lon/15 hours.
// Returns 0 when the sun rises and sets, +1 when it stays above the altitude
// all day (rise and set are then the meridian time -/+ 12 hours) and -1 when
// it stays below (rise and set both equal the meridian time).
int __sunriset__(int year, int month, int day, double lon, double lat, double altit,
                 int upperLimb, double& rise, double& set);
