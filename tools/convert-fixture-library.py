#!/usr/bin/env python3
"""Converts a folder of XML fixture definitions (an open, Apache-2.0 collection
packaged for Debian as qlcplus-data) into SQL for the fixture library tables.

The SQL runs after our schema and our own definitions, so it adds rows and
never replaces ours. A fixture or mode that cannot be mapped cleanly is left
out with one "left out:" line on standard output (the build log).

Usage: convert-fixture-library.py SOURCE_FOLDER OUTPUT_SQL
"""

import os
import re
import sys
import xml.etree.ElementTree as ElementTree
import zlib

# Converted mode ids: stable per (manufacturer, fixture, mode) across package
# versions, in a block of their own above our hand-written 900001 and up.
MODE_ID_BASE = 1000000000
MODE_ID_SPAN = 900000000

POSITION, COLOUR, GOBO, FOCUS, SHAPE, BEAM, DIMMER, CONTROL = 1, 2, 3, 4, 5, 6, 7, 8

# Channel presets: (category, subcategory, highlight).
COLOUR_SUBCATEGORIES = {"Red": 1, "Green": 2, "Blue": 3, "Amber": 4, "White": 5,
                        "Cyan": 6, "Magenta": 7, "Yellow": 8}
CHANNEL_PRESETS = {
    "PositionPan": (POSITION, 1, -1),
    "PositionTilt": (POSITION, 2, -1),
    "PositionPanFine": (POSITION, 3, -1),
    "PositionTiltFine": (POSITION, 4, -1),
    "PositionXAxis": (POSITION, 0, -1),
    "PositionYAxis": (POSITION, 0, -1),
    "IntensityDimmer": (DIMMER, 0, 255),
    "IntensityMasterDimmer": (DIMMER, 0, 255),
    "IntensityDimmerFine": (DIMMER, 1, -1),
    "IntensityMasterDimmerFine": (DIMMER, 1, -1),
    "ColorMacro": (COLOUR, 0, 0),
    "ColorWheel": (COLOUR, 0, 0),
    "ColorWheelFine": (COLOUR, 0, -1),
    "ColorWheelIndex": (COLOUR, 0, -1),
    "ColorRGBMixer": (COLOUR, 0, -1),
    "ColorCTOMixer": (COLOUR, 0, 0),
    "ColorCTCMixer": (COLOUR, 0, 0),
    "ColorCTBMixer": (COLOUR, 0, 0),
    "GoboWheel": (GOBO, 0, 0),
    "GoboIndex": (GOBO, 0, -1),
    "GoboWheelFine": (GOBO, 0, -1),
    "GoboIndexFine": (GOBO, 0, -1),
    "ShutterStrobeSlowFast": (SHAPE, 0, -1),
    "ShutterStrobeFastSlow": (SHAPE, 0, -1),
    "ShutterIrisMinToMax": (BEAM, 0, 0),
    "ShutterIrisMaxToMin": (BEAM, 0, 0),
    "ShutterIrisFine": (BEAM, 0, -1),
    "BeamFocusNearFar": (FOCUS, 0, -1),
    "BeamFocusFarNear": (FOCUS, 0, -1),
    "BeamFocusFine": (FOCUS, 0, -1),
    "BeamZoomSmallBig": (BEAM, 0, -1),
    "BeamZoomBigSmall": (BEAM, 0, -1),
    "BeamZoomFine": (BEAM, 0, -1),
    "PrismRotationSlowFast": (BEAM, 0, -1),
    "PrismRotationFastSlow": (BEAM, 0, -1),
    "SpeedPanSlowFast": (CONTROL, 0, -1),
    "SpeedPanFastSlow": (CONTROL, 0, -1),
    "SpeedTiltSlowFast": (CONTROL, 0, -1),
    "SpeedTiltFastSlow": (CONTROL, 0, -1),
    "SpeedPanTiltSlowFast": (CONTROL, 0, -1),
    "SpeedPanTiltFastSlow": (CONTROL, 0, -1),
    "NoFunction": (0, 0, -1),
}
for colour in ["Red", "Green", "Blue", "Amber", "White", "Cyan", "Magenta", "Yellow",
               "UV", "Lime", "Indigo", "Hue", "Saturation", "Lightness", "Value"]:
    mixes = colour in ("Cyan", "Magenta", "Yellow")
    CHANNEL_PRESETS["Intensity" + colour] = (COLOUR, COLOUR_SUBCATEGORIES.get(colour, 0), 0 if mixes else 255)
    # A fine colour channel is no second red: it stays a plain colour channel.
    CHANNEL_PRESETS["Intensity" + colour + "Fine"] = (COLOUR, 0, -1)

# Groups of channels without a channel preset: (category, category of the fine byte).
GROUPS = {
    "Pan": ((POSITION, 1), (POSITION, 3)),
    "Tilt": ((POSITION, 2), (POSITION, 4)),
    "Intensity": ((DIMMER, 0), (DIMMER, 1)),
    "Colour": ((COLOUR, 0), (COLOUR, 0)),
    "Gobo": ((GOBO, 0), (GOBO, 0)),
    "Beam": ((BEAM, 0), (BEAM, 0)),
    "Prism": ((BEAM, 0), (BEAM, 0)),
    "Shutter": ((SHAPE, 0), (SHAPE, 0)),
    "Speed": ((CONTROL, 0), (CONTROL, 0)),
    "Effect": ((CONTROL, 0), (CONTROL, 0)),
    "Maintenance": ((CONTROL, 0), (CONTROL, 0)),
    "Nothing": ((0, 0), (0, 0)),
}

SHORT_NAMES = {(POSITION, 1): "Pan", (POSITION, 2): "Tilt", (POSITION, 3): "PanF", (POSITION, 4): "TltF",
               (DIMMER, 0): "Dim", (DIMMER, 1): "DimF", (COLOUR, 1): "R", (COLOUR, 2): "G", (COLOUR, 3): "B",
               (COLOUR, 4): "A", (COLOUR, 5): "W", (COLOUR, 6): "C", (COLOUR, 7): "M", (COLOUR, 8): "Y"}

CONTINUOUS_PRESET = re.compile(r"SlowToFast|FastToSlow|SlowFast|FastSlow|Frequency|FreqRange|NearFar|FarNear|"
                               r"SmallBig|BigSmall|MaxToMin|MinToMax|Fine|Mixer|^Intensity")
CONTINUOUS_LABEL = re.compile(r"slow|fast|%|speed|->|\bdim|fade|rotat|scroll|spin|0\s*-\s*100|min|max|"
                              r"near|far|small|big|narrow|wide|variable", re.IGNORECASE)
OPEN_LABEL = re.compile(r"\bopen\b|\bwhite\b|no gobo|no colou?r", re.IGNORECASE)


class LeftOut(Exception):
    pass


def local(tag):
    return tag.rsplit("}", 1)[-1]


def children(element, name):
    return [child for child in element if local(child.tag) == name]


def text_of(element, name):
    found = children(element, name)
    return (found[0].text or "").strip() if found else ""


def clean(text):
    return " ".join((text or "").split())


def sql_text(text):
    # As the fixture store stores texts: one quote doubled, a backslash as a slash.
    return "'" + clean(text).replace("\\", "/").replace("'", "''") + "'"


def short_name(name, length):
    words = re.sub(r"[^0-9A-Za-z ]", " ", name).split()
    return "".join(word[:1].upper() + word[1:] for word in words)[:length] or name[:length]


def byte_value(text, what):
    try:
        value = int(text)
    except (TypeError, ValueError):
        raise LeftOut("%s '%s' is no number" % (what, text))
    if not 0 <= value <= 255:
        raise LeftOut("%s %d is outside 0..255" % (what, value))
    return value


def convert_channel(channel):
    """One channel definition as (row values, ranges), or LeftOut."""
    name = clean(channel.get("Name"))
    if not name:
        raise LeftOut("a channel without a name")
    preset = channel.get("Preset")
    group = children(channel, "Group")
    colour = text_of(channel, "Colour")
    highlight = -1
    if preset:
        if preset not in CHANNEL_PRESETS:
            raise LeftOut("channel '%s' has the unknown preset %s" % (name, preset))
        category, subcategory, highlight = CHANNEL_PRESETS[preset]
    elif group:
        kind = (group[0].text or "").strip()
        if kind not in GROUPS:
            raise LeftOut("channel '%s' has the unknown group %s" % (name, kind))
        fine = group[0].get("Byte") == "1"
        category, subcategory = GROUPS[kind][1 if fine else 0]
        if kind in ("Colour", "Gobo") and not fine:
            highlight = 0  # the open position, unless a range says where it is
        if kind == "Intensity" and colour:
            category = COLOUR
            subcategory = 0 if fine else COLOUR_SUBCATEGORIES.get(colour, 0)
            highlight = -1 if fine else (0 if subcategory in (6, 7, 8) else 255)
        elif kind == "Intensity" and not fine:
            highlight = 255
        elif kind == "Beam" and re.search(r"focus", name, re.IGNORECASE):
            category = FOCUS
    else:
        raise LeftOut("channel '%s' has neither preset nor group" % name)

    default = byte_value(channel.get("Default", "0"), "default of '%s'" % name)

    ranges = []
    previous_max = -1
    for capability in children(channel, "Capability"):
        low = byte_value(capability.get("Min"), "range start in '%s'" % name)
        high = byte_value(capability.get("Max"), "range end in '%s'" % name)
        if low > high or low <= previous_max:
            raise LeftOut("channel '%s' has overlapping or reversed ranges" % name)
        previous_max = high
        label = clean(capability.text) or name
        cap_preset = capability.get("Preset") or ""
        continuous = 1 if (CONTINUOUS_PRESET.search(cap_preset) or CONTINUOUS_LABEL.search(label)) else 0
        blackout = 1 if cap_preset == "ShutterClose" or re.search(r"blackout|\bclosed?\b", label, re.IGNORECASE) else 0
        ranges.append((1 if category == DIMMER else 0, blackout, continuous, low, high, label, short_name(label, 8)))
        if category == SHAPE and cap_preset == "ShutterOpen" and highlight < 0:
            highlight = low
        if category in (COLOUR, GOBO) and subcategory == 0 and highlight == 0 and OPEN_LABEL.search(label):
            highlight = low

    # A stepped channel (wheel, shutter, control) jumps between its ranges.
    snap = 1 if len(ranges) > 1 and category in (COLOUR, GOBO, SHAPE, BEAM, CONTROL) \
        and subcategory == 0 and not all(r[2] for r in ranges) else 0
    short = SHORT_NAMES.get((category, subcategory)) or short_name(name, 6)
    return (name, short, default, snap, category, subcategory, highlight), ranges


def convert_fixture(path):
    root = ElementTree.parse(path).getroot()
    if local(root.tag) != "FixtureDefinition":
        return None
    manufacturer = clean(text_of(root, "Manufacturer"))
    model = clean(text_of(root, "Model"))
    if not manufacturer or not model:
        raise LeftOut("no manufacturer or model name")
    channels = {}
    for channel in children(root, "Channel"):
        name = clean(channel.get("Name"))
        if name in channels:
            raise LeftOut("channel '%s' is defined twice" % name)
        channels[name] = channel
    modes = []
    notes = []
    seen_names = set()
    for mode in children(root, "Mode"):
        mode_name = clean(mode.get("Name"))
        try:
            if mode_name in seen_names:
                raise LeftOut("duplicate mode")
            seen_names.add(mode_name)
            numbered = {}
            for entry in children(mode, "Channel"):
                try:
                    number = int(entry.get("Number"))
                except (TypeError, ValueError):
                    raise LeftOut("a channel number is no number")
                if number in numbered:
                    raise LeftOut("channel number %d is used twice" % (number + 1))
                numbered[number] = clean(entry.text)
            if not numbered:
                raise LeftOut("no channels")
            if sorted(numbered) != list(range(len(numbered))):
                raise LeftOut("channel numbers have gaps")
            rows = []
            for number in range(len(numbered)):
                if numbered[number] not in channels:
                    raise LeftOut("channel '%s' is not defined" % numbered[number])
                rows.append(convert_channel(channels[numbered[number]]))
            modes.append((mode_name, rows))
        except LeftOut as reason:
            notes.append("mode '%s': %s" % (mode_name, reason))
    return manufacturer, model, modes, notes


def mode_id(used, manufacturer, model, mode):
    key = ("%s\n%s\n%s" % (manufacturer, model, mode)).encode("utf-8")
    offset = zlib.crc32(key) % MODE_ID_SPAN
    while MODE_ID_BASE + offset in used:
        offset = (offset + 1) % MODE_ID_SPAN
    used.add(MODE_ID_BASE + offset)
    return MODE_ID_BASE + offset


def write_rows(out, head, rows, chunk=200):
    for start in range(0, len(rows), chunk):
        out.write(head + " VALUES\n  " + ",\n  ".join(rows[start:start + chunk]) + ";\n")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, output = sys.argv[1], sys.argv[2]
    paths = []
    for folder, _, files in os.walk(source):
        paths += [os.path.join(folder, f) for f in files]
    paths.sort()

    fixtures = {}
    definitions = 0
    left_out = 0
    for path in paths:
        shown = os.path.relpath(path, source)
        try:
            converted = convert_fixture(path)
            if converted is None:
                continue  # another kind of file beside the definitions
            definitions += 1
            manufacturer, model, modes, notes = converted
        except (LeftOut, ElementTree.ParseError) as reason:
            definitions += 1
            print("left out: %s: %s" % (shown, reason))
            left_out += 1
            continue
        for note in notes:
            print("left out: %s: %s" % (shown, note))
        if not modes:
            print("left out: %s: no mode could be converted" % shown)
            left_out += 1
            continue
        key = (manufacturer.casefold(), model.casefold())
        if key in fixtures:
            print("left out: %s: duplicate of %s %s" % (shown, manufacturer, model))
            left_out += 1
            continue
        fixtures[key] = (manufacturer, model, modes)

    manufacturers = sorted({value[0] for value in fixtures.values()})
    used_ids = set()
    mode_rows, channel_rows, range_rows = [], [], []
    mode_count = 0
    for key in sorted(fixtures):
        manufacturer, model, modes = fixtures[key]
        fixture_ref = ("(SELECT f.FixtureID FROM FdFixtures f JOIN FdManufacturers m ON m.ManufacturerID = f.ManufacturerID"
                       " WHERE m.Name = %s AND f.Name = %s)" % (sql_text(manufacturer), sql_text(model)))
        for mode_name, rows in modes:
            mid = mode_id(used_ids, manufacturer, model, mode_name)
            mode_count += 1
            mode_rows.append("(%d, %s, %s)" % (mid, fixture_ref, sql_text(mode_name)))
            for number, ((name, short, default, snap, category, subcategory, highlight), ranges) in enumerate(rows, 1):
                channel_rows.append("(%d, %d, %s, %s, %d, %d, %d, %d, %d)" % (
                    mid, number, sql_text(name), sql_text(short), default, snap, category, subcategory, highlight))
                for is_dimmer, blackout, continuous, low, high, label, short_label in ranges:
                    range_rows.append("(%d, %d, %d, %d, %d, %d, %d, %s, %s)" % (
                        mid, number, is_dimmer, blackout, continuous, low, high, sql_text(label), sql_text(short_label)))

    temporary = output + ".new"
    with open(temporary, "w", encoding="utf-8") as out:
        out.write("-- Generated by tools/convert-fixture-library.py from an open, Apache-2.0 collection of\n"
                  "-- fixture definitions packaged for Debian as qlcplus-data. Do not edit.\n"
                  "BEGIN;\n")
        for name in manufacturers:
            out.write("INSERT INTO FdManufacturers (Name) SELECT %s WHERE NOT EXISTS "
                      "(SELECT 1 FROM FdManufacturers WHERE Name = %s);\n" % (sql_text(name), sql_text(name)))
        for key in sorted(fixtures):
            manufacturer, model, _ = fixtures[key]
            out.write("INSERT INTO FdFixtures (ManufacturerID, Name) SELECT ManufacturerID, %s FROM FdManufacturers "
                      "WHERE Name = %s;\n" % (sql_text(model), sql_text(manufacturer)))
        write_rows(out, "INSERT INTO FdFixtureModes (FixtureModeID, FixtureID, Name)", mode_rows, 1)
        write_rows(out, "INSERT INTO FdChannels (FixtureModeID, ChannelNumber, Name, ShortName, DefaultValue, Snap, "
                        "Category, Subcategory, Highlight)", channel_rows)
        out.write("CREATE TEMP TABLE ConvertedRanges (ModeID integer, ChannelNumber integer, IsDimmer integer, "
                  "IsBlackout integer, IsContinuous integer, MinVal integer, MaxVal integer, Label text, ShortLabel text);\n")
        write_rows(out, "INSERT INTO ConvertedRanges", range_rows)
        out.write(
            "-- One channel mode per new channel, under the channel's own id.\n"
            "INSERT INTO FdChannelModes (ChannelModeID, ChannelID) SELECT ChannelID, ChannelID FROM FdChannels\n"
            "  WHERE ChannelID NOT IN (SELECT ChannelID FROM FdChannelModes) ORDER BY ChannelID;\n"
            "INSERT INTO FdChannelRange (ChannelModeID, IsDimmer, IsBlackout, IsContinuous, MinVal, MaxVal, Label, ShortLabel)\n"
            "  SELECT c.ChannelID, r.IsDimmer, r.IsBlackout, r.IsContinuous, r.MinVal, r.MaxVal, r.Label, r.ShortLabel\n"
            "  FROM ConvertedRanges r JOIN FdChannels c ON c.FixtureModeID = r.ModeID AND c.ChannelNumber = r.ChannelNumber\n"
            "  ORDER BY r.rowid;\n"
            "DROP TABLE ConvertedRanges;\n"
            "-- Every other new channel has one continuous range over the whole value scale.\n"
            "INSERT INTO FdChannelRange (ChannelModeID, IsDimmer, IsBlackout, IsContinuous, MinVal, MaxVal, Label, ShortLabel)\n"
            "  SELECT ChannelID, Category = 7, 0, 1, 0, 255, Name, ShortName FROM FdChannels\n"
            "  WHERE ChannelID NOT IN (SELECT ChannelModeID FROM FdChannelRange) ORDER BY ChannelID;\n"
            "COMMIT;\n")
    os.replace(temporary, output)
    print("fixture library: %d fixtures with %d modes converted from %d definitions, %d left out"
          % (len(fixtures), mode_count, definitions, left_out))


if __name__ == "__main__":
    main()
