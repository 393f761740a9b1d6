#!/usr/bin/env node
// Writes assets/db/counties.txt and assets/db/zones.txt, the text sources of
// the county and forecast-zone shape databases ("DB/fips2", "DB/zones2").
//
// Sources:
//   us-atlas (npm, tools/node)     counties-10m.json: the Census Bureau's
//                                  county boundaries (cartographic boundary
//                                  files, generalised to 1:10,000,000)
//   weather-util-data (Debian)     /usr/share/weather-util/zones.gz: every
//                                  NWS public forecast zone with its name and
//                                  centroid; places.gz: the zone nearest to
//                                  every county
//   assets/db/nws_offices.csv      the forecast offices with their positions
//                                  and the states they serve (our own list)
//
// Counties keep their outlines as they are. No package carries the zone
// outlines, so they are rebuilt from the counties:
//   - the zones of a county are those whose centroid lies in it and those
//     whose name names it ("Polk County", "West Polk County"); a county that
//     has none goes whole to the zone nearest to it;
//   - a county with one zone gives that zone its whole outline; a county
//     shared by several zones is split among them by nearest zone centroid
//     (the zones' Voronoi cells, clipped to the county);
//   - a zone's outline is the union of its pieces, kept as separate rings.
// The forecast office of a zone is the nearest office that serves the zone's
// state; a county takes the office of the zone that holds most of it.
// Outlines and offices of zones are therefore approximations.
//
// Only the lower 48 states and the District of Columbia are kept, and of
// the counties only those whose centroid lies in the quadrilateral
// (-65, 50), (-70, 20), (-130, 25), (-130, 50).
//
// The program pre-selects shapes whose reference point lies within 2.0
// degrees of longitude and 1.5 degrees of latitude of the position looked
// up, so every record keeps its points within that window around its
// reference point (the middle of the record's bounding box): larger outlines
// are cut into a grid of cells, one record per cell, with the same codes.
//
// Output format (one record a line, tab-separated; lines starting with "#"
// are comments):
//   state  office  number  flag  ref_lon  ref_lat  points
// state: two-letter code; office: three-letter forecast office code;
// number: three-digit zone number or county FIPS number; flag: one character
// (the first letter of the zone's or county's name; the program does not read
// it); points: "lon,lat" pairs separated by blanks, the record's rings each
// closed (last point = first point) and joined through the point 0,0, which
// stands before the first ring and after every ring.
//
// Needs Debian's weather-util-data (apt-get install weather-util-data) and the
// npm packages of tools/node (npm ci --prefix tools/node); the build does not,
// since the outputs are kept in the repository.
//
// Usage: node tools/assets/make_db_shapes.js [COUNTIES_OUT ZONES_OUT]
//        (default: assets/db/counties.txt and assets/db/zones.txt)
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { createRequire } = require('module');

const repo = path.join(__dirname, '..', '..');
const nodeRequire = createRequire(path.join(repo, 'tools', 'node', 'package.json'));
const topojson = nodeRequire('topojson-client');

const WEATHER_UTIL = '/usr/share/weather-util';
const HALF_WIDTH = 2.0;    // longitude half-window of the lookup
const HALF_HEIGHT = 1.5;   // latitude half-window of the lookup
const CELL_WIDTH = 3.9;    // grid cells stay inside the window with a margin
const CELL_HEIGHT = 2.9;

const FIPS_STATES = {
  '01': 'AL', '04': 'AZ', '05': 'AR', '06': 'CA', '08': 'CO', '09': 'CT', '10': 'DE',
  '11': 'DC', '12': 'FL', '13': 'GA', '16': 'ID', '17': 'IL', '18': 'IN', '19': 'IA',
  '20': 'KS', '21': 'KY', '22': 'LA', '23': 'ME', '24': 'MD', '25': 'MA', '26': 'MI',
  '27': 'MN', '28': 'MS', '29': 'MO', '30': 'MT', '31': 'NE', '32': 'NV', '33': 'NH',
  '34': 'NJ', '35': 'NM', '36': 'NY', '37': 'NC', '38': 'ND', '39': 'OH', '40': 'OK',
  '41': 'OR', '42': 'PA', '44': 'RI', '45': 'SC', '46': 'SD', '47': 'TN', '48': 'TX',
  '49': 'UT', '50': 'VT', '51': 'VA', '53': 'WA', '54': 'WV', '55': 'WI', '56': 'WY',
};
const LOWER48 = new Set(Object.values(FIPS_STATES));
const QUAD = [[-65, 50], [-70, 20], [-130, 25], [-130, 50]];

// ---------------------------------------------------------------------------
// Geometry on rings: arrays of [x, y] without the closing point.

function insideRings(x, y, rings) {
  let inside = false;
  for (const ring of rings) {
    for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
      const [xi, yi] = ring[i];
      const [xj, yj] = ring[j];
      if ((y < yi) !== (y < yj) && xi + (xj - xi) * (y - yi) / (yj - yi) > x) inside = !inside;
    }
  }
  return inside;
}

function ringArea(ring) {
  let a = 0;
  for (let i = 0, j = ring.length - 1; i < ring.length; j = i++)
    a += ring[j][0] * ring[i][1] - ring[i][0] * ring[j][1];
  return a / 2;
}

function ringsArea(rings) {
  // Outer rings and holes alternate in orientation; the magnitude of the
  // signed sum is the covered area.
  return Math.abs(rings.reduce((s, r) => s + ringArea(r), 0));
}

function ringCentroid(ring) {
  let a = 0, cx = 0, cy = 0;
  for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
    const f = ring[j][0] * ring[i][1] - ring[i][0] * ring[j][1];
    a += f;
    cx += (ring[j][0] + ring[i][0]) * f;
    cy += (ring[j][1] + ring[i][1]) * f;
  }
  if (Math.abs(a) < 1e-12) return ring[0];
  return [cx / (3 * a), cy / (3 * a)];
}

function bbox(rings) {
  const b = [Infinity, Infinity, -Infinity, -Infinity];
  for (const ring of rings) {
    for (const [x, y] of ring) {
      if (x < b[0]) b[0] = x;
      if (y < b[1]) b[1] = y;
      if (x > b[2]) b[2] = x;
      if (y > b[3]) b[3] = y;
    }
  }
  return b;
}

// Sutherland-Hodgman: the part of the ring where a*x + b*y <= c. For a
// convex clip region the result keeps the even-odd inside of every point in
// the region and puts every point outside it outside.
function clipHalfPlane(ring, a, b, c) {
  const out = [];
  const n = ring.length;
  for (let i = 0; i < n; ++i) {
    const p = ring[i];
    const q = ring[(i + 1) % n];
    const dp = a * p[0] + b * p[1] - c;
    const dq = a * q[0] + b * q[1] - c;
    if (dp <= 0) out.push(p);
    if ((dp < 0 && dq > 0) || (dp > 0 && dq < 0)) {
      const t = dp / (dp - dq);
      out.push([p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])]);
    }
  }
  return out;
}

function clipRect(ring, x0, y0, x1, y1) {
  let r = ring;
  r = clipHalfPlane(r, -1, 0, -x0); if (r.length < 3) return [];
  r = clipHalfPlane(r, 1, 0, x1); if (r.length < 3) return [];
  r = clipHalfPlane(r, 0, -1, -y0); if (r.length < 3) return [];
  r = clipHalfPlane(r, 0, 1, y1);
  return r;
}

const round4 = (v) => Math.round(v * 1e4) / 1e4 + 0;   // + 0 turns -0 into 0

// Rounds to 4 decimals and drops repeated points; rings that collapse to
// less than a triangle or to no area are dropped.
function cleanRings(rings) {
  const result = [];
  for (const ring of rings) {
    const r = [];
    for (const [x, y] of ring) {
      const p = [round4(x), round4(y)];
      const last = r[r.length - 1];
      if (!last || last[0] !== p[0] || last[1] !== p[1]) r.push(p);
    }
    while (r.length > 1 && r[0][0] === r[r.length - 1][0] && r[0][1] === r[r.length - 1][1]) r.pop();
    if (r.length >= 3 && Math.abs(ringArea(r)) > 1e-9) result.push(r);
  }
  return result;
}

// ---------------------------------------------------------------------------
// Sources

function readSections(file) {
  const text = zlib.gunzipSync(fs.readFileSync(file)).toString('utf8');
  const sections = new Map();
  let current = null;
  for (const line of text.split('\n')) {
    if (line.startsWith('#') || !line.trim()) continue;
    const m = /^\[(.+)\]$/.exec(line);
    if (m) { current = {}; sections.set(m[1], current); continue; }
    const eq = line.indexOf(' = ');
    if (current && eq > 0) current[line.slice(0, eq).trim()] = line.slice(eq + 3).trim();
  }
  return sections;
}

function radiansPair(text) {
  const m = /^\(\s*(-?[0-9.]+)\s*,\s*(-?[0-9.]+)\s*\)$/.exec(text || '');
  return m ? [parseFloat(m[2]) * 180 / Math.PI, parseFloat(m[1]) * 180 / Math.PI] : null;
}

function readCounties() {
  const file = nodeRequire.resolve('us-atlas/counties-10m.json');
  const topo = JSON.parse(fs.readFileSync(file, 'utf8'));
  const counties = [];
  for (const f of topojson.feature(topo, topo.objects.counties).features) {
    const fips = String(f.id);
    const state = FIPS_STATES[fips.slice(0, 2)];
    if (!state || !f.geometry) continue;
    const polygons = f.geometry.type === 'Polygon' ? [f.geometry.coordinates] : f.geometry.coordinates;
    const rings = [];
    for (const polygon of polygons) {
      for (const ring of polygon) rings.push(ring.slice(0, ring.length - 1).map(([x, y]) => [x, y]));
    }
    let largest = rings[0];
    for (const r of rings) if (Math.abs(ringArea(r)) > Math.abs(ringArea(largest))) largest = r;
    const centroid = ringCentroid(largest);
    if (!insideRings(centroid[0], centroid[1], [QUAD])) continue;
    counties.push({
      fips, state, number: fips.slice(2), name: f.properties.name || '',
      rings, centroid, box: bbox(rings), zones: new Set(), pieces: [],
    });
  }
  counties.sort((a, b) => a.fips.localeCompare(b.fips));
  return counties;
}

function readZones() {
  const zones = new Map();
  for (const [id, fields] of readSections(path.join(WEATHER_UTIL, 'zones.gz'))) {
    const m = /^([a-z]{2})z(\d{3})$/.exec(id);
    if (!m) continue;
    const state = m[1].toUpperCase();
    const centroid = radiansPair(fields.centroid);
    if (!LOWER48.has(state) || !centroid) continue;
    const parts = (fields.description || '').split(', ');
    if (parts[parts.length - 1] === 'US') parts.pop();
    if (parts[parts.length - 1] === state) parts.pop();
    zones.set(id, {
      id, state, number: m[2], centroid, nameParts: parts, name: parts[0] || '',
      office: '', rings: [],
    });
  }
  return zones;
}

function readNearestZoneOfCounties() {
  const nearest = new Map();
  for (const [id, fields] of readSections(path.join(WEATHER_UTIL, 'places.gz'))) {
    const m = /^fips(\d{5})$/.exec(id);
    const z = /^\('([a-z]{2}z\d{3})'/.exec(fields.zone || '');
    if (m && z) nearest.set(m[1], z[1]);
  }
  return nearest;
}

function readOffices() {
  const offices = [];
  const text = fs.readFileSync(path.join(repo, 'assets', 'db', 'nws_offices.csv'), 'utf8');
  for (const line of text.split('\n')) {
    if (!line.trim() || line.startsWith('#') || line.startsWith('code,')) continue;
    const [code, , lat, lon, states] = line.split(',');
    offices.push({ code, lat: parseFloat(lat), lon: parseFloat(lon), states: new Set(states.trim().split(/\s+/)) });
  }
  return offices;
}

// ---------------------------------------------------------------------------
// Zones from counties

function scaledDistance2(a, b) {
  const k = Math.cos((a[1] + b[1]) / 2 * Math.PI / 180);
  const dx = (a[0] - b[0]) * k;
  const dy = a[1] - b[1];
  return dx * dx + dy * dy;
}

function namesCounty(part, countyName) {
  const p = part.toLowerCase();
  const n = countyName.toLowerCase();
  return [' county', ' parish'].some((suffix) => p === n + suffix || p.endsWith(' ' + n + suffix));
}

function assignZonesToCounties(counties, zones, nearestZone) {
  const byState = new Map();
  for (const c of counties) {
    if (!byState.has(c.state)) byState.set(c.state, []);
    byState.get(c.state).push(c);
  }
  for (const zone of zones.values()) {
    const stateCounties = byState.get(zone.state) || [];
    const [x, y] = zone.centroid;
    let home = stateCounties.find((c) => x >= c.box[0] && x <= c.box[2] && y >= c.box[1] &&
                                         y <= c.box[3] && insideRings(x, y, c.rings));
    if (!home && stateCounties.length) {
      // A centroid on water or just outside the generalised coast: the
      // county whose centroid is nearest.
      home = stateCounties.reduce((best, c) =>
        scaledDistance2(c.centroid, zone.centroid) < scaledDistance2(best.centroid, zone.centroid) ? c : best);
    }
    if (home) home.zones.add(zone);
    for (const c of stateCounties) {
      if (zone.nameParts.some((part) => namesCounty(part, c.name))) c.zones.add(zone);
    }
  }
  for (const c of counties) {
    if (c.zones.size) continue;
    let zone = zones.get(nearestZone.get(c.fips));
    if (!zone || zone.state !== c.state) {
      zone = null;
      for (const z of zones.values()) {
        if (z.state === c.state && (!zone || scaledDistance2(z.centroid, c.centroid) < scaledDistance2(zone.centroid, c.centroid))) zone = z;
      }
    }
    if (zone) c.zones.add(zone);
  }
}

function splitCounties(counties) {
  for (const c of counties) {
    const list = [...c.zones];
    if (list.length === 1) {
      list[0].rings.push(...c.rings);
      c.pieces.push({ zone: list[0], area: ringsArea(c.rings) });
      continue;
    }
    const k = Math.cos(c.centroid[1] * Math.PI / 180);
    const k2 = k * k;
    for (const zone of list) {
      let rings = c.rings;
      const [xi, yi] = zone.centroid;
      for (const other of list) {
        if (other === zone) continue;
        const [xj, yj] = other.centroid;
        if (xi === xj && yi === yj) continue;
        const a = 2 * k2 * (xj - xi);
        const b = 2 * (yj - yi);
        const cc = k2 * (xj * xj - xi * xi) + (yj * yj - yi * yi);
        rings = rings.map((r) => clipHalfPlane(r, a, b, cc)).filter((r) => r.length >= 3);
      }
      if (rings.length) {
        zone.rings.push(...rings);
        c.pieces.push({ zone, area: ringsArea(rings) });
      }
    }
  }
}

function assignOffices(zones, counties, offices) {
  for (const zone of zones.values()) {
    let best = null;
    for (const o of offices) {
      if (!o.states.has(zone.state)) continue;
      if (!best || scaledDistance2([o.lon, o.lat], zone.centroid) < scaledDistance2([best.lon, best.lat], zone.centroid)) best = o;
    }
    if (!best) throw new Error('no forecast office serves ' + zone.state);
    zone.office = best.code;
  }
  for (const c of counties) {
    const main = c.pieces.reduce((best, p) => (!best || p.area > best.area ? p : best), null);
    c.office = main ? main.zone.office : '';
  }
}

// ---------------------------------------------------------------------------
// Records

function fits(points, ref) {
  const f = Math.fround;
  const rx = f(ref[0]), ry = f(ref[1]);
  return points.every(([x, y]) =>
    Math.abs(f(x) - rx) <= f(HALF_WIDTH) && Math.abs(f(y) - ry) <= f(HALF_HEIGHT));
}

function makeRecords(codes, rawRings) {
  const rings = cleanRings(rawRings);
  if (!rings.length) return [];
  const [x0, y0, x1, y1] = bbox(rings);
  const cells = [];
  if (x1 - x0 <= 2 * HALF_WIDTH - 0.04 && y1 - y0 <= 2 * HALF_HEIGHT - 0.04) {
    cells.push(rings);
  } else {
    const nx = Math.ceil((x1 - x0) / CELL_WIDTH);
    const ny = Math.ceil((y1 - y0) / CELL_HEIGHT);
    const w = (x1 - x0) / nx;
    const h = (y1 - y0) / ny;
    for (let j = 0; j < ny; ++j) {
      for (let i = 0; i < nx; ++i) {
        const cx0 = x0 + i * w, cy0 = y0 + j * h;
        const clipped = cleanRings(rings.map((r) => clipRect(r, cx0, cy0, cx0 + w, cy0 + h)));
        if (clipped.length) cells.push(clipped);
      }
    }
  }
  const records = [];
  for (const cellRings of cells) {
    const [bx0, by0, bx1, by1] = bbox(cellRings);
    const ref = [round4((bx0 + bx1) / 2), round4((by0 + by1) / 2)];
    const points = [[0, 0]];
    for (const r of cellRings) points.push(...r, r[0], [0, 0]);
    if (!fits(points.filter(([x, y]) => x !== 0 || y !== 0), ref))
      throw new Error(`record ${codes.join(' ')} leaves its lookup window`);
    records.push({ codes, ref, points });
  }
  return records;
}

function writeRecords(file, title, records) {
  const lines = [
    '# ' + title + ' (made by tools/assets/make_db_shapes.js; see the script for the sources)',
    '# state\toffice\tnumber\tflag\tref_lon\tref_lat\tpoints ("lon,lat" pairs; rings joined through 0,0)',
  ];
  let points = 0;
  for (const r of records) {
    points += r.points.length;
    lines.push([...r.codes, r.ref[0], r.ref[1], r.points.map(([x, y]) => x + ',' + y).join(' ')].join('\t'));
  }
  fs.writeFileSync(file, lines.join('\n') + '\n');
  console.log(`${file}: ${records.length} records, ${points} points`);
}

function main() {
  const countiesOut = process.argv[2] || path.join(repo, 'assets', 'db', 'counties.txt');
  const zonesOut = process.argv[3] || path.join(repo, 'assets', 'db', 'zones.txt');

  const counties = readCounties();
  const zones = readZones();
  assignZonesToCounties(counties, zones, readNearestZoneOfCounties());
  splitCounties(counties);
  assignOffices(zones, counties, readOffices());

  const flag = (name) => (name.match(/[A-Za-z0-9]/) || ['-'])[0];
  const countyRecords = [];
  for (const c of counties)
    countyRecords.push(...makeRecords([c.state, c.office, c.number, flag(c.name)], c.rings));
  const zoneRecords = [];
  let empty = 0;
  const sorted = [...zones.values()].sort((a, b) => a.state.localeCompare(b.state) || a.number.localeCompare(b.number));
  for (const z of sorted) {
    const records = makeRecords([z.state, z.office, z.number, flag(z.name)], z.rings);
    if (!records.length) ++empty;
    zoneRecords.push(...records);
  }
  writeRecords(countiesOut, 'County outlines of the lower 48 states', countyRecords);
  writeRecords(zonesOut, 'NWS public forecast zones of the lower 48 states (outlines approximated from counties)', zoneRecords);
  console.log(`${counties.length} counties, ${zones.size} zones (${empty} without an outline)`);
}

main();
