#!/usr/bin/python3
"""Writes assets/db/moon_phases.csv, the text source of the moon phase list
("DB/moon"): every New moon, First quarter, Full moon and Last quarter from
1990-01-01 to the end of 2100, in UTC.

The instants are computed with Jean Meeus's method for the mean phases of
the Moon and their periodic and planetary corrections (Astronomical
Algorithms, 2nd ed., chapter 49); the results are in Dynamical Time (TT) and
are turned into UT with the Espenak-Meeus polynomial expressions for Delta T.
The method is good to a few seconds; the times are written to the second.

Output: CSV with a header line, fields
  time   UTC as "YYYY-MM-DD HH:MM:SS"
  phase  0 New, 1 First quarter, 2 Full, 3 Last quarter

Before writing, the script checks itself against the worked examples of the
book and against a few published phase times (see KNOWN_PHASES).

Usage: make_db_moon.py [-o output] [--first-year 1990] [--last-year 2100]
       (default output: assets/db/moon_phases.csv of this repository)
"""

import argparse
import datetime
import math
import os
import sys

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
DEFAULT_OUTPUT = os.path.join(REPO, 'assets', 'db', 'moon_phases.csv')

NEW, FIRST, FULL, LAST = 0, 1, 2, 3

# Periodic terms of the New and Full moon: coefficient (New, Full), power of
# E, and the multiples of M, M', F and Omega in the sine's argument.
NEW_FULL_TERMS = [
    (-0.40720, -0.40614, 0, (0, 1, 0, 0)),
    (0.17241, 0.17302, 1, (1, 0, 0, 0)),
    (0.01608, 0.01614, 0, (0, 2, 0, 0)),
    (0.01039, 0.01043, 0, (0, 0, 2, 0)),
    (0.00739, 0.00734, 1, (-1, 1, 0, 0)),
    (-0.00514, -0.00515, 1, (1, 1, 0, 0)),
    (0.00208, 0.00209, 2, (2, 0, 0, 0)),
    (-0.00111, -0.00111, 0, (0, 1, -2, 0)),
    (-0.00057, -0.00057, 0, (0, 1, 2, 0)),
    (0.00056, 0.00056, 1, (1, 2, 0, 0)),
    (-0.00042, -0.00042, 0, (0, 3, 0, 0)),
    (0.00042, 0.00042, 1, (1, 0, 2, 0)),
    (0.00038, 0.00038, 1, (1, 0, -2, 0)),
    (-0.00024, -0.00024, 1, (-1, 2, 0, 0)),
    (-0.00017, -0.00017, 0, (0, 0, 0, 1)),
    (-0.00007, -0.00007, 0, (2, 1, 0, 0)),
    (0.00004, 0.00004, 0, (0, 2, -2, 0)),
    (0.00004, 0.00004, 0, (3, 0, 0, 0)),
    (0.00003, 0.00003, 0, (1, 1, -2, 0)),
    (0.00003, 0.00003, 0, (0, 2, 2, 0)),
    (-0.00003, -0.00003, 0, (1, 1, 2, 0)),
    (0.00003, 0.00003, 0, (-1, 1, 2, 0)),
    (-0.00002, -0.00002, 0, (-1, 1, -2, 0)),
    (-0.00002, -0.00002, 0, (1, 3, 0, 0)),
    (0.00002, 0.00002, 0, (0, 4, 0, 0)),
]

# Periodic terms of the quarters: coefficient, power of E, multiples of M,
# M', F and Omega.
QUARTER_TERMS = [
    (-0.62801, 0, (0, 1, 0, 0)),
    (0.17172, 1, (1, 0, 0, 0)),
    (-0.01183, 1, (1, 1, 0, 0)),
    (0.00862, 0, (0, 2, 0, 0)),
    (0.00804, 0, (0, 0, 2, 0)),
    (0.00454, 1, (-1, 1, 0, 0)),
    (0.00204, 2, (2, 0, 0, 0)),
    (-0.00180, 0, (0, 1, -2, 0)),
    (-0.00070, 0, (0, 1, 2, 0)),
    (-0.00040, 0, (0, 3, 0, 0)),
    (-0.00034, 1, (-1, 2, 0, 0)),
    (0.00032, 1, (1, 0, 2, 0)),
    (0.00032, 1, (1, 0, -2, 0)),
    (-0.00028, 2, (2, 1, 0, 0)),
    (0.00027, 1, (1, 2, 0, 0)),
    (-0.00017, 0, (0, 0, 0, 1)),
    (-0.00005, 0, (-1, 1, -2, 0)),
    (0.00004, 0, (0, 2, 2, 0)),
    (-0.00004, 0, (1, 1, 2, 0)),
    (0.00004, 0, (-2, 1, 0, 0)),
    (0.00003, 0, (1, 1, -2, 0)),
    (0.00003, 0, (3, 0, 0, 0)),
    (0.00002, 0, (0, 2, -2, 0)),
    (0.00002, 0, (-1, 1, 2, 0)),
    (-0.00002, 0, (1, 3, 0, 0)),
]

# Additional corrections for all phases: coefficient, and the planetary
# argument's constant, rate per lunation and (for A1 only) T^2 term.
PLANETARY_TERMS = [
    (0.000325, 299.77, 0.107408, -0.009173),
    (0.000165, 251.88, 0.016321, 0.0),
    (0.000164, 251.83, 26.651886, 0.0),
    (0.000126, 349.42, 36.412478, 0.0),
    (0.000110, 84.66, 18.206239, 0.0),
    (0.000062, 141.74, 53.303771, 0.0),
    (0.000060, 207.14, 2.453732, 0.0),
    (0.000056, 154.84, 7.306860, 0.0),
    (0.000047, 34.52, 27.261239, 0.0),
    (0.000042, 207.19, 0.121824, 0.0),
    (0.000040, 291.34, 1.844379, 0.0),
    (0.000037, 161.72, 24.198154, 0.0),
    (0.000035, 239.56, 25.513099, 0.0),
    (0.000023, 331.55, 3.592518, 0.0),
]


def phase_jde(k):
    """Julian Ephemeris Day of the phase k (integer: New moon; +0.25 First
    quarter; +0.5 Full moon; +0.75 Last quarter) counted from the New moon
    of 2000 January 6."""
    phase = int(round((k - math.floor(k)) * 4)) % 4
    t = k / 1236.85
    t2, t3, t4 = t * t, t * t * t, t * t * t * t
    jde = (2451550.09766 + 29.530588861 * k + 0.00015437 * t2
           - 0.000000150 * t3 + 0.00000000073 * t4)
    e = 1.0 - 0.002516 * t - 0.0000074 * t2
    m = math.radians(2.5534 + 29.10535670 * k - 0.0000014 * t2 - 0.00000011 * t3)
    mp = math.radians(201.5643 + 385.81693528 * k + 0.0107582 * t2
                      + 0.00001238 * t3 - 0.000000058 * t4)
    f = math.radians(160.7108 + 390.67050284 * k - 0.0016118 * t2
                     - 0.00000227 * t3 + 0.000000011 * t4)
    omega = math.radians(124.7746 - 1.56375588 * k + 0.0020672 * t2 + 0.00000215 * t3)

    def argument(multiples):
        a, b, c, d = multiples
        return a * m + b * mp + c * f + d * omega

    correction = 0.0
    if phase in (NEW, FULL):
        for new_coef, full_coef, e_power, multiples in NEW_FULL_TERMS:
            coef = new_coef if phase == NEW else full_coef
            correction += coef * e ** e_power * math.sin(argument(multiples))
    else:
        for coef, e_power, multiples in QUARTER_TERMS:
            correction += coef * e ** e_power * math.sin(argument(multiples))
        w = (0.00306 - 0.00038 * e * math.cos(m) + 0.00026 * math.cos(mp)
             - 0.00002 * math.cos(mp - m) + 0.00002 * math.cos(mp + m)
             + 0.00002 * math.cos(2 * f))
        correction += w if phase == FIRST else -w

    for coef, constant, rate, t2_term in PLANETARY_TERMS:
        correction += coef * math.sin(math.radians(constant + rate * k + t2_term * t2))
    return jde + correction


def delta_t_seconds(year):
    """TT - UT in seconds (Espenak and Meeus polynomial expressions)."""
    if year < 2005:
        t = year - 2000
        return (63.86 + 0.3345 * t - 0.060374 * t ** 2 + 0.0017275 * t ** 3
                + 0.000651814 * t ** 4 + 0.00002373599 * t ** 5)
    if year < 2050:
        t = year - 2000
        return 62.92 + 0.32217 * t + 0.005589 * t ** 2
    return -20 + 32 * ((year - 1820) / 100.0) ** 2 - 0.5628 * (2150 - year)


JD_UNIX_EPOCH = 2440587.5


def jd_to_datetime(jd):
    seconds = (jd - JD_UNIX_EPOCH) * 86400.0
    return datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=seconds)


def phase_utc(k):
    """The phase's instant in UTC, rounded to the second."""
    tt = jd_to_datetime(phase_jde(k))
    year = tt.year + (tt.timetuple().tm_yday - 0.5) / 365.25
    ut = tt - datetime.timedelta(seconds=delta_t_seconds(year))
    return (ut + datetime.timedelta(microseconds=500000)).replace(microsecond=0)


# Published instants (UT, to the minute) that the computed list must meet
# within two minutes.
KNOWN_PHASES = [
    ('2000-01-06 18:14', NEW),    # first New moon of 2000
    ('2000-01-21 04:40', FULL),   # Full moon of the total lunar eclipse
    ('2015-09-28 02:50', FULL),   # Full moon of the total lunar eclipse
    ('2017-08-21 18:30', NEW),    # New moon of the total solar eclipse
    ('2024-04-08 18:21', NEW),    # New moon of the total solar eclipse
]


def self_check():
    # Worked examples of chapter 49: the New moon of 1977 February
    # (k = -283) and the first Last quarter of 2044 (k = 544.75).
    for k, expected in ((-283, 2443192.65118), (544.75, 2467636.49186)):
        got = phase_jde(k)
        if abs(got - expected) > 0.00002:
            raise SystemExit('moon phase check failed: k=%s gives JDE %.5f, expected %.5f'
                             % (k, got, expected))
    for text, phase in KNOWN_PHASES:
        when = datetime.datetime.strptime(text, '%Y-%m-%d %H:%M')
        k0 = round((when.year + (when.timetuple().tm_yday - 1) / 365.25 - 2000) * 12.3685 * 4) / 4
        best = min((abs((phase_utc(k) - when).total_seconds()), k)
                   for k in (k0 + d / 4 for d in range(-8, 9)) if int(round((k % 1) * 4)) % 4 == phase)
        if best[0] > 120:
            raise SystemExit('moon phase check failed: %s (phase %d) is %.0f s off'
                             % (text, phase, best[0]))


def phases(first_year, last_year):
    start = datetime.datetime(first_year, 1, 1)
    end = datetime.datetime(last_year + 1, 1, 1)
    k = math.floor((first_year - 2000) * 12.3685) - 1
    result = []
    while True:
        when = phase_utc(k)
        if when >= end:
            break
        if when >= start:
            result.append((when, int(round((k - math.floor(k)) * 4)) % 4))
        k += 0.25
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('-o', '--output', default=DEFAULT_OUTPUT)
    parser.add_argument('--first-year', type=int, default=1990)
    parser.add_argument('--last-year', type=int, default=2100)
    args = parser.parse_args()

    self_check()
    rows = phases(args.first_year, args.last_year)
    for (a, pa), (b, pb) in zip(rows, rows[1:]):
        if not (a < b and pb == (pa + 1) % 4):
            raise SystemExit('moon phase list out of order at %s' % a)
    with open(args.output, 'w', encoding='ascii') as out:
        out.write('time,phase\n')
        for when, phase in rows:
            out.write('%s,%d\n' % (when.strftime('%Y-%m-%d %H:%M:%S'), phase))
    print('%s: %d phases from %s to %s' % (args.output, len(rows), rows[0][0], rows[-1][0]))
    return 0


if __name__ == '__main__':
    sys.exit(main())
