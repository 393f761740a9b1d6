#!/usr/bin/python3
"""Writes the North American time-zone rules as tz source text.

The program's time-zone database is built from one tz source text named
"northamerica" (kept in the asset archive as "DB/northamerica").  This tool
makes that text from Debian's tzdata package: it reads the compact zic input
/usr/share/zoneinfo/tzdata.zi and writes the long source form that the date
library's parser reads:

  Rule  NAME  FROM  TO  -  IN  ON  AT  SAVE  LETTER
  Zone  NAME  STDOFF  RULES  FORMAT  [UNTIL]
  <tab><tab><tab>STDOFF  RULES  FORMAT  [UNTIL]       (continuation lines)
  Link  TARGET  LINK-NAME

with three-letter month and weekday names (Jan, Sun, lastSun, Sun>=8),
"only", "max" and "min" spelled out, times written as h:mm[:ss] with an "s"
or "u" suffix where the rule is in standard or universal time, and "%z"
abbreviations replaced by explicit numeric ones, since the date library
predates "%z".

Selected: every zone that zone.tab lists for a country of North America,
Central America, the Caribbean islands that the tz "northamerica" source
covers, Bermuda, Greenland and Saint Pierre and Miquelon (Pacific/Honolulu
comes with the United States) and the old United States zones EST, MST,
HST, EST5EDT, CST6CDT, MST7MDT and PST8PDT; every link that points to one of them (so
US/Eastern, Canada/Pacific, EST5EDT and the like resolve); and every rule
that a selected zone uses.

Usage: gen_northamerica.py [-i tzdata.zi] [-t zone.tab] [-o output]
       (default output: assets/db/northamerica of this repository)
"""

import argparse
import os
import re
import sys

# Countries whose zones the "northamerica" source holds (ISO 3166 codes).
NORTH_AMERICA = {
    "US", "CA", "MX", "GL", "BM", "PM",
    "BS", "BB", "BZ", "CR", "CU", "DO", "SV", "GT", "HT", "HN", "JM", "MQ",
    "NI", "PA", "PR", "TC", "KY",
    "AI", "AG", "DM", "GD", "GP", "BL", "MF", "KN", "LC", "VC", "MS", "VG", "VI",
}

# The old United States zones of the source, which zone.tab does not list.
LEGACY_ZONES = ["EST", "MST", "HST", "EST5EDT", "CST6CDT", "MST7MDT", "PST8PDT"]

MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun",
          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"]


class InputError(Exception):
    pass


def expand_prefix(word, names, what):
    """zic accepts any unambiguous prefix of a name, case-insensitively."""
    matches = [n for n in names if n.lower().startswith(word.lower())]
    if word.lower() in (n.lower() for n in names):
        return next(n for n in names if n.lower() == word.lower())
    if len(matches) != 1:
        raise InputError("ambiguous or unknown %s: %r" % (what, word))
    return matches[0]


FULL_MONTHS = ["January", "February", "March", "April", "May", "June", "July",
               "August", "September", "October", "November", "December"]
FULL_WEEKDAYS = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday",
                 "Friday", "Saturday"]


def month_name(word):
    return MONTHS[FULL_MONTHS.index(expand_prefix(word, FULL_MONTHS, "month"))]


def weekday_name(word):
    return WEEKDAYS[FULL_WEEKDAYS.index(expand_prefix(word, FULL_WEEKDAYS, "weekday"))]


def year_word(word):
    if re.fullmatch(r"-?\d+", word):
        return word
    full = expand_prefix(word, ["minimum", "maximum", "only"], "year")
    return {"minimum": "min", "maximum": "max", "only": "only"}[full]


def parse_hms(text):
    """'-4:56:2' -> seconds; no suffix allowed."""
    m = re.fullmatch(r"(-?)(\d+)(?::(\d+))?(?::(\d+))?", text)
    if not m:
        raise InputError("bad time: %r" % text)
    sign = -1 if m.group(1) else 1
    h, mi, s = (int(g) if g else 0 for g in m.group(2, 3, 4))
    return sign * (h * 3600 + mi * 60 + s)


def format_hms(seconds):
    sign = "-" if seconds < 0 else ""
    seconds = abs(seconds)
    h, rest = divmod(seconds, 3600)
    mi, s = divmod(rest, 60)
    text = "%s%d:%02d" % (sign, h, mi)
    if s:
        text += ":%02d" % s
    return text


def time_of_day(text):
    """AT or UNTIL time with an optional w/s/u/g/z suffix."""
    suffix = ""
    if text and text[-1].isalpha():
        text, letter = text[:-1], text[-1].lower()
        suffix = {"w": "", "s": "s", "u": "u", "g": "u", "z": "u"}.get(letter)
        if suffix is None:
            raise InputError("bad time suffix: %r" % letter)
    seconds = parse_hms(text)
    if seconds < 0:
        # The date library reads the hours and minutes of a time separately
        # and cannot read a negative one; no American rule needs it.
        raise InputError("negative time of day: %r" % text)
    return format_hms(seconds) + suffix


def save_amount(text):
    """SAVE of a rule, or the RULES column when it holds an amount."""
    if text and text[-1] in "sd":  # zic's standard/daylight marks
        text = text[:-1]
    return format_hms(parse_hms(text))


def day_spec(text):
    if text.startswith("last"):
        return "last" + weekday_name(text[4:])
    m = re.fullmatch(r"([A-Za-z]+)([<>]=)(\d+)", text)
    if m:
        return weekday_name(m.group(1)) + m.group(2) + m.group(3)
    if re.fullmatch(r"\d+", text):
        return text
    raise InputError("bad day: %r" % text)


def until_fields(fields):
    """YEAR [MONTH [DAY [TIME]]]"""
    out = []
    if fields:
        out.append(year_word(fields[0]))
    if len(fields) > 1:
        out.append(month_name(fields[1]))
    if len(fields) > 2:
        out.append(day_spec(fields[2]))
    if len(fields) > 3:
        out.append(time_of_day(fields[3]))
    if len(fields) > 4:
        raise InputError("too many UNTIL fields: %r" % fields)
    return out


def numeric_abbreviation(seconds):
    """What zic's %z gives: +hh, +hhmm or +hhmmss, as short as exact."""
    sign = "-" if seconds < 0 else "+"
    seconds = abs(seconds)
    h, rest = divmod(seconds, 3600)
    mi, s = divmod(rest, 60)
    text = "%s%02d" % (sign, h)
    if mi or s:
        text += "%02d" % mi
    if s:
        text += "%02d" % s
    return text


def is_amount(word):
    return bool(re.fullmatch(r"-?\d+(:\d+){0,2}[sd]?", word))


class Database:
    def __init__(self):
        self.rules = {}      # name -> list of field lists, in input order
        self.rule_order = []
        self.zones = {}      # name -> list of zonelets [stdoff, rules, format, until...]
        self.zone_order = []
        self.links = []      # (target, name)
        self.version = None

    def read(self, path):
        current = None
        with open(path, encoding="utf-8") as f:
            for number, raw in enumerate(f, 1):
                if raw.startswith("# version"):
                    self.version = raw.split()[2]
                line = raw.split("#", 1)[0].strip()
                if not line:
                    continue
                fields = line.split()
                try:
                    kind = fields[0]
                    if kind == "R":
                        if len(fields) != 10:
                            raise InputError("rule needs 10 fields")
                        name = fields[1]
                        if name not in self.rules:
                            self.rules[name] = []
                            self.rule_order.append(name)
                        self.rules[name].append(fields[2:])
                        current = None
                    elif kind == "Z":
                        current = fields[1]
                        if current in self.zones:
                            raise InputError("zone defined twice")
                        self.zones[current] = [fields[2:]]
                        self.zone_order.append(current)
                    elif kind == "L":
                        self.links.append((fields[1], fields[2]))
                        current = None
                    elif current is not None:
                        self.zones[current].append(fields)
                    else:
                        raise InputError("line outside a zone")
                except InputError as e:
                    raise InputError("%s:%d: %s" % (path, number, e))


def read_zone_tab(path):
    zones = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.rstrip("\n").split("\t")
            zones.append((fields[0], fields[2]))
    return zones


def select(db, zone_tab):
    link_target = {name: target for target, name in db.links}
    zones = set()
    links = set()
    wanted = [name for country, name in zone_tab if country in NORTH_AMERICA]
    for name in wanted + LEGACY_ZONES:
        if name in db.zones:
            zones.add(name)
        elif name in link_target:
            links.add(name)
            zones.add(link_target[name])
        else:
            raise InputError("zone.tab names %s, which tzdata.zi does not hold" % name)
    for target, name in db.links:
        if target in zones:
            links.add(name)
    for name in zones:
        if name not in db.zones:
            raise InputError("link target %s is not a zone" % name)
    rules = set()
    for name in zones:
        for zonelet in db.zones[name]:
            column = zonelet[1]
            if column != "-" and not is_amount(column):
                if column not in db.rules:
                    raise InputError("zone %s uses unknown rule %s" % (name, column))
                rules.add(column)
    return zones, links, rules


def zonelet_format(db, zonelet):
    stdoff, column, fmt = zonelet[0], zonelet[1], zonelet[2]
    if "%z" not in fmt:
        return fmt
    std = parse_hms(stdoff)
    if column == "-":
        return fmt.replace("%z", numeric_abbreviation(std))
    if is_amount(column):
        return fmt.replace("%z", numeric_abbreviation(std + parse_hms(column.rstrip("sd"))))
    saves = {parse_hms(r[6].rstrip("sd")) for r in db.rules[column]} - {0}
    if len(saves) != 1:
        raise InputError("cannot spell %%z for rule %s with saves %r" % (column, saves))
    if fmt != "%z":
        raise InputError("cannot spell %r" % fmt)
    # The date library takes the part before "/" in standard time and the
    # part after it in daylight time.
    return numeric_abbreviation(std) + "/" + numeric_abbreviation(std + saves.pop())


def write(db, zones, links, rules, out):
    w = out.write
    w("# North American time zones, in tz source form.\n")
    w("#\n")
    w("# Generated by tools/tz/gen_northamerica.py from Debian's tzdata %s\n"
      % (db.version or "(unknown version)"))
    w("# (/usr/share/zoneinfo/tzdata.zi and zone.tab); do not edit by hand.\n")
    w("# The tz database is in the public domain.  Rule names are those of the\n")
    w("# compact zic input, which shortens them.\n")
    w("\n")
    for name in db.rule_order:
        if name not in rules:
            continue
        for r in db.rules[name]:
            fields = ["Rule", name, year_word(r[0]), year_word(r[1]), r[2],
                      month_name(r[3]), day_spec(r[4]), time_of_day(r[5]),
                      save_amount(r[6]), r[7]]
            if fields[4] != "-":
                raise InputError("rule %s has a TYPE column: %r" % (name, r[2]))
            w("\t".join(fields) + "\n")
        w("\n")
    for name in db.zone_order:
        if name not in zones:
            continue
        for index, zonelet in enumerate(db.zones[name]):
            column = zonelet[1]
            if is_amount(column):
                column = save_amount(column)
            fields = [format_hms(parse_hms(zonelet[0])), column,
                      zonelet_format(db, zonelet)] + until_fields(zonelet[3:])
            lead = "Zone\t%s\t" % name if index == 0 else "\t\t\t"
            w(lead + "\t".join(fields) + "\n")
        w("\n")
    for target, name in sorted(db.links, key=lambda link: link[1]):
        if name in links:
            w("Link\t%s\t%s\n" % (target, name))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.normpath(os.path.join(here, "..", "..", "assets", "db", "northamerica"))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("-i", "--input", default="/usr/share/zoneinfo/tzdata.zi")
    parser.add_argument("-t", "--zone-tab", default="/usr/share/zoneinfo/zone.tab")
    parser.add_argument("-o", "--output", default=default_out)
    args = parser.parse_args()
    try:
        db = Database()
        db.read(args.input)
        zones, links, rules = select(db, read_zone_tab(args.zone_tab))
        os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
        tmp = args.output + ".tmp"
        with open(tmp, "w", encoding="utf-8", newline="\n") as out:
            write(db, zones, links, rules, out)
        os.replace(tmp, args.output)
    except (InputError, OSError) as e:
        print("gen_northamerica: %s" % e, file=sys.stderr)
        return 1
    print("gen_northamerica: %d zones, %d links, %d rules -> %s"
          % (len(zones), len(links), len(rules), args.output))
    return 0


if __name__ == "__main__":
    sys.exit(main())
