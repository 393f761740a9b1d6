#!/usr/bin/python3
"""Writes assets/db/stations.csv, the text source of the station database
("DB/Stations"), from the METAR station list of Debian's weather-util-data
package (/usr/share/weather-util/stations.gz; public-domain NWS and Census
data compiled by the weather project under the ISC licence).

Kept: every station of a US state, the District of Columbia or a US
territory whose list entry has a position and whose description ends in the
two-letter state code and the country ("Des Moines International, IA,
United States"); the program drops a station without a state.

Fields written (CSV with a header line, RFC 4180 quoting):
  id       the four-character ICAO identifier in capitals (KDSM)
  state    the two-letter state code
  type     W for a station of the Iowa AWOS network (any Iowa station but the
           federal ASOS sites listed below), empty otherwise; the program
           asks the mesonet's "AWOS" network for the precipitation of a W
           station in Iowa and the state's "_ASOS" network for all others
  lon_deg, lon_min, lat_deg, lat_min
           the position as whole degrees and minutes (rounded to the nearest
           minute) in the stored text form: the sign on the degrees, or on
           the minutes when the degrees are 0
  name     the station's name (the description without state and country,
           folded to ASCII)

A few entries of the list are wrong in ways a map shows at once (a
longitude without its sign, a latitude of another state, a station filed
under the wrong state); CORRECTIONS below mends them, each with its reason,
and tools/assets/check_db.py checks every station against the list and its
state's extent.

Needs Debian's weather-util-data (apt-get install weather-util-data); the
build does not, since the output is kept in the repository.

Usage: make_db_stations.py [-i stations.gz] [-o output]
       (default output: assets/db/stations.csv of this repository)
"""

import argparse
import csv
import gzip
import math
import os
import re
import sys
import unicodedata

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
DEFAULT_INPUT = '/usr/share/weather-util/stations.gz'
DEFAULT_OUTPUT = os.path.join(REPO, 'assets', 'db', 'stations.csv')

US_CODES = set((
    'AL AK AZ AR CA CO CT DE DC FL GA HI ID IL IN IA KS KY LA ME MD MA MI MN MS MO '
    'MT NE NV NH NJ NM NY NC ND OH OK OR PA RI SC SD TN TX UT VT VA WA WV WI WY '
    'PR VI GU AS MP').split())

# The federal (NWS/FAA) ASOS sites of Iowa; every other Iowa METAR station is
# taken as one of the state's AWOS sites.
IOWA_ASOS = set('KALO KAMW KBRL KCID KDBQ KDSM KDVN KEST KIOW KLWD KMCW KMIW KOTM KSPW KSUX'.split())

# Faults of the source list, by identifier: the fields given replace what the
# list says (lon and lat in degrees, west and south negative).
CORRECTIONS = {
    # Northway Airport, Alaska, lies at 141 56 W; the list gives the longitude
    # without its sign, which puts the station in Siberia.
    'PAOR': dict(lon=-(141 + 56 / 60.0)),
    # Libby Army Airfield at Fort Huachuca lies at 31 35 N 110 20 W; the
    # list's longitude is right but its latitude (47 38 N) is in Montana.
    'KFHU': dict(lat=31 + 35 / 60.0),
    # KS32 is Cooperstown Municipal Airport (FAA id S32) in North Dakota: the
    # list's position (47 25 N 98 06 W) and its own forecast zone (ndz028)
    # lie there, but its description calls it an airport in Kansas.
    'KS32': dict(state='ND', name='Cooperstown Municipal Airport'),
}

DESCRIPTION = re.compile(r'^(.*), ([A-Z]{2}), (?:United States|United States of America|US)$')
LOCATION = re.compile(r'^\(\s*(-?[0-9.]+)\s*,\s*(-?[0-9.]+)\s*\)$')


def ascii_text(text):
    text = unicodedata.normalize('NFD', text)
    text = ''.join(c for c in text if not unicodedata.combining(c))
    text = text.replace('\u2018', "'").replace('\u2019', "'")
    text = ''.join(c for c in text if 32 <= ord(c) < 127)
    return ' '.join(text.split())


def deg_min(value):
    """Degrees as the stored degree and minute texts (whole minutes)."""
    total = int(round(abs(value) * 60.0))
    degrees, minutes = divmod(total, 60)
    negative = value < 0 and total > 0
    if degrees == 0:
        return '0', ('-%d' % minutes) if negative else str(minutes)
    return ('-%d' % degrees) if negative else str(degrees), str(minutes)


def read_sections(path):
    section = None
    fields = {}
    with gzip.open(path, 'rt', encoding='utf-8') as stream:
        for line in stream:
            line = line.rstrip('\n')
            if line.startswith('#') or not line.strip():
                continue
            if line.startswith('[') and line.endswith(']'):
                if section is not None:
                    yield section, fields
                section, fields = line[1:-1], {}
                continue
            key, sep, value = line.partition(' = ')
            if sep:
                fields[key.strip()] = value.strip()
    if section is not None:
        yield section, fields


def station_rows(path):
    """The records of stations.csv, in identifier order, made from the
    station list at path with CORRECTIONS applied."""
    stations = {}
    for section, fields in read_sections(path):
        ident = section.upper()
        if not re.fullmatch(r'[A-Z0-9]{4}', ident):
            continue
        description = DESCRIPTION.match(fields.get('description', ''))
        location = LOCATION.match(fields.get('location', ''))
        if not description or not location:
            continue
        name, state = description.group(1), description.group(2)
        lat = math.degrees(float(location.group(1)))
        lon = math.degrees(float(location.group(2)))
        fix = CORRECTIONS.get(ident, {})
        state = fix.get('state', state)
        lat = fix.get('lat', lat)
        lon = fix.get('lon', lon)
        name = fix.get('name', name)
        if state not in US_CODES:
            continue
        if not (-90 <= lat <= 90 and -180 <= lon <= 180):
            continue
        name = ascii_text(name)
        if not name:
            continue
        kind = 'W' if state == 'IA' and ident not in IOWA_ASOS else ''
        lon_deg, lon_min = deg_min(lon)
        lat_deg, lat_min = deg_min(lat)
        stations[ident] = (ident, state, kind, lon_deg, lon_min, lat_deg, lat_min, name)
    missing = sorted(set(CORRECTIONS) - set(stations))
    if missing:
        raise SystemExit('%s: corrected stations missing from the list: %s'
                         % (path, ', '.join(missing)))
    return [stations[ident] for ident in sorted(stations)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('-i', '--input', default=DEFAULT_INPUT)
    parser.add_argument('-o', '--output', default=DEFAULT_OUTPUT)
    args = parser.parse_args()

    stations = station_rows(args.input)
    with open(args.output, 'w', newline='', encoding='ascii') as out:
        writer = csv.writer(out, lineterminator='\n')
        writer.writerow(['id', 'state', 'type', 'lon_deg', 'lon_min', 'lat_deg', 'lat_min', 'name'])
        writer.writerows(stations)
    print('%s: %d stations' % (args.output, len(stations)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
