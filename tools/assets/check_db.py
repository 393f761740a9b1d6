#!/usr/bin/python3
"""Checks the text sources of the reference databases in assets/db/:
cities.csv, stations.csv, counties.txt, zones.txt, moon_phases.csv and
windowsZones (see the make_db_*.js / make_db_*.py generators for their form).

Usage: check_db.py [assets/db directory]
Prints one line per failed check and exits 1 when any failed.
"""

import bisect
import csv
import datetime
import os
import re
import struct
import sys

sys.dont_write_bytecode = True

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))

STATES = set((
    'AL AK AZ AR CA CO CT DE DC FL GA HI ID IL IN IA KS KY LA ME MD MA MI MN MS MO '
    'MT NE NV NH NJ NM NY NC ND OH OK OR PA RI SC SD TN TX UT VT VA WA WV WI WY').split())
TERRITORIES = set('PR VI GU AS MP'.split())
DEG_MIN = re.compile(r'-?\d{1,4}')

# The station list that make_db_stations.py reads (Debian's weather-util-data).
STATION_SOURCE = '/usr/share/weather-util/stations.gz'
# How far (degrees) a station may lie outside the extent of its state's ZIP
# places: airfields on capes, islands and borders lie a little beyond them.
STATE_MARGIN = 0.5
# Stations of the Gulf states include offshore platforms far out in the Gulf
# of Mexico: their states reach this far south (degrees north).
GULF_SOUTH = {'TX': 25.0, 'LA': 26.0, 'MS': 27.0, 'AL': 28.0, 'FL': 24.0}
# Hawaii's stations include Midway Atoll, far north-west of the inhabited
# islands: (west, north) edge of the Northwestern Hawaiian Islands.
HAWAII_NORTHWEST = (-178.5, 28.5)
# The Aleutians cross 180 degrees: Alaska's stations east of 0 lie from here
# to 180, south of this latitude.
ALEUTIANS_EAST_FROM, ALEUTIANS_NORTH_TO = 172.0, 56.0
# Territories have no ZIP places in cities.csv: (west, east, south, north).
# Guam's list also holds the Northern Mariana Islands and Wake Island.
TERRITORY_EXTENT = {
    'PR': (-68.0, -65.2, 17.8, 18.6),
    'VI': (-65.1, -64.5, 17.6, 18.5),
    'AS': (-171.2, -168.0, -14.7, -11.0),
    'GU': (144.5, 166.8, 13.2, 20.6),
    'MP': (144.5, 146.1, 14.0, 20.6),
}
WESTERN_PACIFIC = {'GU', 'MP'}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def f32(value):
    return struct.unpack('f', struct.pack('f', value))[0]


def deg_min_to_float(d, m):
    """The program's conversion of a stored degree and minute text pair."""
    if not d or not m:
        return 0.0
    if not DEG_MIN.fullmatch(d) or not DEG_MIN.fullmatch(m):
        raise ValueError('invalid degree or minute text %r, %r' % (d, m))
    dv, mv = f32(float(d)), f32(float(m))
    return f32(dv - f32(mv / 60.0)) if dv < 0 else f32(dv + f32(mv / 60.0))


def check_cities(path):
    with open(path, newline='', encoding='ascii') as stream:
        rows = list(csv.reader(stream))
    check(rows and rows[0] == ['name', 'country', 'state', 'zip', 'longitude', 'latitude'],
          'cities.csv: unexpected header %r' % (rows[0] if rows else None))
    rows = rows[1:]
    check(40000 <= len(rows) <= 60000, 'cities.csv: %d records, expected 40000-60000' % len(rows))
    bad = [r for r in rows if len(r) != 6 or not r[0] or r[1] != 'US' or r[2] not in STATES
           or not re.fullmatch(r'\d{5}', r[3])
           or not (-180 <= float(r[4]) <= -60 and 17 <= float(r[5]) <= 72)]
    check(not bad, 'cities.csv: %d malformed records, first %r' % (len(bad), bad[:1]))
    check(any(r[:4] == ['Des Moines', 'US', 'IA', '50309'] for r in rows),
          'cities.csv: Des Moines, IA 50309 missing')
    zips = [r[3] for r in rows if len(r) == 6]
    check(len(set(zips)) >= 40000, 'cities.csv: only %d distinct ZIP codes' % len(set(zips)))


def check_stations(path, extents):
    with open(path, newline='', encoding='ascii') as stream:
        rows = list(csv.reader(stream))
    check(rows and rows[0] == ['id', 'state', 'type', 'lon_deg', 'lon_min', 'lat_deg', 'lat_min', 'name'],
          'stations.csv: unexpected header')
    rows = rows[1:]
    check(1500 <= len(rows) <= 4000, 'stations.csv: %d records, expected 1500-4000' % len(rows))
    ids = [r[0] for r in rows]
    check(len(ids) == len(set(ids)), 'stations.csv: identifiers repeat')
    for r in rows:
        if not check(len(r) == 8, 'stations.csv: record %r has %d fields' % (r[:1], len(r))):
            continue
        ident, state, kind = r[0], r[1], r[2]
        check(re.fullmatch(r'[A-Z0-9]{4}', ident), 'stations.csv: bad identifier %r' % ident)
        check(state in STATES or state in TERRITORIES, 'stations.csv: %s has state %r' % (ident, state))
        check(kind in ('', 'W') and (kind != 'W' or state == 'IA'),
              'stations.csv: %s has type %r in %s' % (ident, kind, state))
        check(r[7] and r[7] == r[7].strip(), 'stations.csv: %s has a bad name' % ident)
        try:
            lon = deg_min_to_float(r[3], r[4])
            lat = deg_min_to_float(r[5], r[6])
            check(-180 <= lon <= 180 and -90 <= lat <= 90 and (lon, lat) != (0, 0),
                  'stations.csv: %s has position %s, %s' % (ident, lon, lat))
            check(0 <= int(r[4].lstrip('-')) < 60 and 0 <= int(r[6].lstrip('-')) < 60,
                  'stations.csv: %s has minutes outside 0-59' % ident)
            check_station_position(ident, state, lon, lat, extents)
        except ValueError as error:
            check(False, 'stations.csv: %s: %s' % (ident, error))
    kdsm = [r for r in rows if r[0] == 'KDSM']
    if check(kdsm, 'stations.csv: KDSM missing'):
        k = kdsm[0]
        check(k[1] == 'IA', 'stations.csv: KDSM has state %r' % k[1])
        lon, lat = deg_min_to_float(k[3], k[4]), deg_min_to_float(k[5], k[6])
        check(abs(lon + 93.66) < 0.05 and abs(lat - 41.53) < 0.05,
              'stations.csv: KDSM lies at %.3f, %.3f' % (lon, lat))
    check_stations_source(rows)


def state_extents(cities_path):
    """(west, east, south, north) of every state's ZIP places, widened by
    STATE_MARGIN and by the stretches that hold stations but no ZIP place."""
    extents = {}
    with open(cities_path, newline='', encoding='ascii') as stream:
        for r in list(csv.reader(stream))[1:]:
            lon, lat = float(r[4]), float(r[5])
            e = extents.setdefault(r[2], [lon, lon, lat, lat])
            e[:] = [min(e[0], lon), max(e[1], lon), min(e[2], lat), max(e[3], lat)]
    for e in extents.values():
        e[:] = [e[0] - STATE_MARGIN, e[1] + STATE_MARGIN, e[2] - STATE_MARGIN, e[3] + STATE_MARGIN]
    for state, south in GULF_SOUTH.items():
        extents[state][2] = min(extents[state][2], south)
    extents['HI'][0] = min(extents['HI'][0], HAWAII_NORTHWEST[0])
    extents['HI'][3] = max(extents['HI'][3], HAWAII_NORTHWEST[1])
    # Alaska's west edge in degrees beyond -180, where check_station_position
    # puts the Aleutians east of 180.
    extents['AK'][0] = min(extents['AK'][0], ALEUTIANS_EAST_FROM - 360.0)
    extents.update({k: list(v) for k, v in TERRITORY_EXTENT.items()})
    return extents


def check_station_position(ident, state, lon, lat, extents):
    """A station lies within its state: west of 0 and north of the equator
    but for the Aleutians, the western Pacific and American Samoa."""
    if lon > 0:
        aleutian = state == 'AK' and lon >= ALEUTIANS_EAST_FROM and lat < ALEUTIANS_NORTH_TO
        if not check(aleutian or state in WESTERN_PACIFIC,
                     'stations.csv: %s (%s) lies east of 0 at %.3f, %.3f' % (ident, state, lon, lat)):
            return
        if state == 'AK':
            lon -= 360.0
    check(lat > 0 or state == 'AS',
          'stations.csv: %s (%s) lies south of the equator at %.3f, %.3f' % (ident, state, lon, lat))
    extent = extents.get(state)
    if check(extent, 'stations.csv: %s: no extent known for %s' % (ident, state)):
        west, east, south, north = extent
        check(west <= lon <= east and south <= lat <= north,
              'stations.csv: %s lies at %.3f, %.3f, outside %s (%.1f..%.1f, %.1f..%.1f)'
              % (ident, lon, lat, state, west, east, south, north))


def check_stations_source(rows):
    """stations.csv holds what make_db_stations.py makes from the station
    list: each station's state, sign and position as the list gives them,
    but for the generator's listed corrections."""
    if not check(os.path.isfile(STATION_SOURCE),
                 'stations.csv: the station list %s is missing (scripts/setup installs '
                 'weather-util-data)' % STATION_SOURCE):
        return
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import make_db_stations
    made = [list(r) for r in make_db_stations.station_rows(STATION_SOURCE)]
    stored = {r[0]: r for r in rows}
    made_ids = {r[0] for r in made}
    check(not (set(stored) - made_ids),
          'stations.csv: stations not in the station list: %s' % sorted(set(stored) - made_ids)[:5])
    differ = [r[0] for r in made if stored.get(r[0]) != r]
    check(not differ, 'stations.csv: %d stations differ from the station list, first %s: %r, list %r'
          % (len(differ), differ[:1], stored.get(differ[0]) if differ else None,
             [r for r in made if differ and r[0] == differ[0]][:1]))


def read_shapes(path, name):
    records = []
    with open(path, encoding='ascii') as stream:
        for number, line in enumerate(stream, 1):
            if line.startswith('#'):
                continue
            fields = line.rstrip('\n').split('\t')
            where = '%s line %d' % (name, number)
            if not check(len(fields) == 7, '%s: %d fields' % (where, len(fields))):
                continue
            state, office, code, flag, ref_lon, ref_lat, text = fields
            check(state in STATES, '%s: state %r' % (where, state))
            check(re.fullmatch(r'[A-Z]{3}', office), '%s: office %r' % (where, office))
            check(re.fullmatch(r'\d{3}', code), '%s: number %r' % (where, code))
            check(len(flag) == 1, '%s: flag %r' % (where, flag))
            points = [tuple(f32(float(v)) for v in p.split(',')) for p in text.split()]
            ref = (f32(float(ref_lon)), f32(float(ref_lat)))
            records.append({'codes': (state, office, code), 'ref': ref, 'points': points, 'where': where})
    return records


def check_shape_form(records, name):
    outside = 0
    for r in records:
        points, where = r['points'], r['where']
        if not check(len(points) >= 6 and points[0] == (0, 0) and points[-1] == (0, 0),
                     '%s: the rings are not joined through 0,0' % where):
            continue
        ring = []
        for p in points[1:]:
            if p == (0, 0):
                check(len(ring) >= 4 and ring[0] == ring[-1], '%s: a ring is not closed' % where)
                ring = []
            else:
                ring.append(p)
        rx, ry = r['ref']
        for x, y in points:
            if (x, y) != (0, 0) and (abs(f32(x - rx)) > 2.0 or abs(f32(y - ry)) > 1.5):
                outside += 1
                break
    check(outside == 0, '%s: %d records have points outside their lookup window' % (name, outside))


def inside(x, y, points):
    """The program's even-odd test over the whole point list."""
    result = False
    n = len(points)
    for i in range(n):
        xi, yi = points[i]
        xj, yj = points[i - 1]
        if (y < yi) != (y < yj) and xi + (xj - xi) * (y - yi) / (yj - yi) > x:
            result = not result
    return result


def find(records, x, y):
    """The program's lookup: pre-selection by reference point, then the
    first record in database order that contains the position."""
    by_lon = sorted(range(len(records)), key=lambda i: records[i]['ref'][0])
    lons = [records[i]['ref'][0] for i in by_lon]
    near_lon = set(by_lon[bisect.bisect_left(lons, f32(x - 2.0)):bisect.bisect_right(lons, f32(x + 2.0))])
    for i in sorted(near_lon):
        r = records[i]
        if abs(r['ref'][1] - y) <= 1.5 and inside(x, y, r['points']):
            return r['codes']
    return None


def check_shapes(directory):
    counties = read_shapes(os.path.join(directory, 'counties.txt'), 'counties.txt')
    zones = read_shapes(os.path.join(directory, 'zones.txt'), 'zones.txt')
    check(3000 <= len(counties) <= 3400, 'counties.txt: %d records, expected 3000-3400' % len(counties))
    check(3000 <= len(zones) <= 5000, 'zones.txt: %d records, expected 3000-5000' % len(zones))
    county_codes = {r['codes'][0] + r['codes'][2] for r in counties}
    zone_codes = {r['codes'][0] + r['codes'][2] for r in zones}
    check(3050 <= len(county_codes) <= 3150, 'counties.txt: %d counties' % len(county_codes))
    check(3000 <= len(zone_codes) <= 4500, 'zones.txt: %d zones' % len(zone_codes))
    check({r['codes'][0] for r in counties} == STATES - {'AK', 'HI'},
          'counties.txt: not exactly the lower 48 states and DC')
    check_shape_form(counties, 'counties.txt')
    check_shape_form(zones, 'zones.txt')
    # Places whose county and zone are known: (lon, lat, county, zone).
    for lon, lat, county, zone in (
            (-93.6091, 41.6005, ('IA', '153'), ('IA', '060')),    # Des Moines
            (-87.6298, 41.8781, ('IL', '031'), ('IL', '104')),    # Chicago
            (-104.9903, 39.7392, ('CO', '031'), None),            # Denver
            (-80.1918, 25.7617, ('FL', '086'), None),             # Miami
            (-122.3321, 47.6062, ('WA', '033'), None)):           # Seattle
        found = find(counties, lon, lat)
        check(found and (found[0], found[2]) == county,
              'counties.txt: %.4f, %.4f lies in %r, expected %r' % (lon, lat, found, county))
        found = find(zones, lon, lat)
        check(found and (zone is None or (found[0], found[2]) == zone),
              'zones.txt: %.4f, %.4f lies in %r, expected %r' % (lon, lat, found, zone))
    for lon, lat in ((-40.0, 40.0), (-100.0, 20.0), (-150.0, 61.0)):
        check(find(counties, lon, lat) is None and find(zones, lon, lat) is None,
              'shapes: %.1f, %.1f outside the lower 48 states is found' % (lon, lat))


def check_moon(path):
    with open(path, encoding='ascii') as stream:
        lines = stream.read().splitlines()
    check(lines and lines[0] == 'time,phase', 'moon_phases.csv: unexpected header')
    phases = []
    for line in lines[1:]:
        when, phase = line.split(',')
        phases.append((datetime.datetime.strptime(when, '%Y-%m-%d %H:%M:%S'), int(phase)))
    check(5400 <= len(phases) <= 5600, 'moon_phases.csv: %d phases, expected 5400-5600' % len(phases))
    check(phases[0][0].year == 1990 and phases[-1][0].year == 2100,
          'moon_phases.csv: covers %s to %s' % (phases[0][0], phases[-1][0]))
    for (a, pa), (b, pb) in zip(phases, phases[1:]):
        if not check(a < b and pb == (pa + 1) % 4 and 5 < (b - a).days + 1 < 10,
                     'moon_phases.csv: out of order at %s' % b):
            break
    for text, phase in (('2000-01-21 04:40', 2), ('2017-08-21 18:30', 0), ('2024-04-08 18:21', 0)):
        when = datetime.datetime.strptime(text, '%Y-%m-%d %H:%M')
        nearest = min(phases, key=lambda p: abs((p[0] - when).total_seconds()))
        check(nearest[1] == phase and abs((nearest[0] - when).total_seconds()) <= 120,
              'moon_phases.csv: the phase of %s is at %s' % (text, nearest[0]))


def check_windows_zones(directory):
    with open(os.path.join(directory, 'northamerica'), encoding='utf-8') as stream:
        tz_names = set()
        for line in stream:
            fields = line.split()
            if len(fields) >= 2 and fields[0] == 'Zone':
                tz_names.add(fields[1])
            elif len(fields) >= 3 and fields[0] == 'Link':
                tz_names.add(fields[2])
    with open(os.path.join(directory, 'windowsZones'), encoding='ascii') as stream:
        rows = [line.rstrip('\n').split('\t') for line in stream if not line.startswith('#') and line.strip()]
    check(len(rows) >= 10, 'windowsZones: only %d lines' % len(rows))
    for row in rows:
        if check(len(row) == 3, 'windowsZones: bad line %r' % row):
            check(row[2] in tz_names, 'windowsZones: %s is not a zone of the northamerica rules' % row[2])


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, 'assets', 'db')
    check_cities(os.path.join(directory, 'cities.csv'))
    check_stations(os.path.join(directory, 'stations.csv'),
                   state_extents(os.path.join(directory, 'cities.csv')))
    check_shapes(directory)
    check_moon(os.path.join(directory, 'moon_phases.csv'))
    check_windows_zones(directory)
    for message in failures:
        print('FAIL', message)
    print('check_db: %d failed check%s' % (len(failures), '' if len(failures) == 1 else 's'))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
