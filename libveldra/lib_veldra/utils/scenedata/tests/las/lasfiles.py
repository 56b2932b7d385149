#!/usr/bin/env python3
"""LAS files as other writers make them, written from the public LAS 1.2, 1.3
and 1.4 formats with nothing but the standard library, for the reader's tests;
and a small independent reader to check the files our writer makes.

    lasfiles.py make DIR    writes DIR/NAME.las and DIR/NAME.json for every case:
                            the JSON lists what a reader must give for each
                            record (x, y, z = value x scale + offset, intensity,
                            rgb, gpsTime), or the failure text for a format the
                            reader refuses
    lasfiles.py seeds DIR   writes only the LAS files (the fuzz target's seeds)
    lasfiles.py print FILE  the header and the points of a LAS file as JSON

The cases cover point formats 0 to 3, LAS 1.2, 1.3 and 1.4 headers, scales
0.01 and 0.0001, offsets up to 4.2e6, 2 to 7 extra bytes after every record,
1 to 3 variable-length records, padding before the point data, and LAS 1.4
files whose legacy point count is 0 with the 64-bit count set.
"""

import json
import os
import random
import struct
import sys

# The public header block, field by field: 227 bytes in LAS 1.2, 235 in 1.3
# (the start of the waveform data), 375 in 1.4 (extended records and 64-bit counts).
HEADER_12 = struct.Struct("<4sHHIHH8sBB32s32sHHHIIBHI5I3d3d6d")
HEADER_13_TAIL = struct.Struct("<Q")
HEADER_14_TAIL = struct.Struct("<QIQ15Q")
HEADER_SIZES = {2: 227, 3: 235, 4: 375}
assert HEADER_12.size == 227 and HEADER_12.size + HEADER_13_TAIL.size == 235
assert 235 + HEADER_14_TAIL.size == 375

# Variable-length record header: reserved, user id, record id, length after the header, description.
VLR_HEADER = struct.Struct("<H16sHH32s")

# Point record formats 0 to 3.
CORE = "iiiHBBbBH"  # x, y, z, intensity, return flags, classification, scan angle, user data, point source id
POINT_FORMATS = {
    0: struct.Struct("<" + CORE),
    1: struct.Struct("<" + CORE + "d"),
    2: struct.Struct("<" + CORE + "HHH"),
    3: struct.Struct("<" + CORE + "dHHH"),
}
assert [POINT_FORMATS[f].size for f in range(4)] == [20, 28, 26, 34]
HAS_TIME = {0: False, 1: True, 2: False, 3: True}
HAS_RGB = {0: False, 1: False, 2: True, 3: True}

INT32_MIN, INT32_MAX = -(2**31), 2**31 - 1

# name, LAS minor version, point format, scale, offsets, extra bytes per record,
# variable-length records, padding before the points, legacy count left 0
CASES = [
    ("v12_format0", 2, 0, 0.01, (0.0, 0.0, 0.0), 2, 1, 0, False),
    ("v12_format1", 2, 1, 0.01, (4.2e6, -1.5e6, 0.0), 3, 1, 0, False),
    ("v12_format2", 2, 2, 0.0001, (500000.0, 5000000.0, 100.0), 7, 3, 0, False),
    ("v13_format1", 3, 1, 0.0001, (-4.2e6, 4.2e6, 12.5), 2, 2, 0, False),
    ("v13_format3", 3, 3, 0.01, (4.2e6, 4.2e6, -4.2e6), 4, 2, 5, False),
    ("v14_format0", 4, 0, 0.0001, (0.0, 0.0, 0.0), 6, 1, 0, True),
    ("v14_format1_legacy0", 4, 1, 0.0001, (123456.0, 4.2e6, 0.0), 5, 1, 0, True),
    ("v14_format2", 4, 2, 0.01, (0.0, 0.0, 0.0), 6, 3, 3, False),
    ("v14_format3", 4, 3, 0.01, (4199999.99, -4.2e6, 250.0), 7, 2, 0, False),
    ("v14_format3_legacy0", 4, 3, 0.0001, (700000.0, 4.2e6, 0.0), 2, 1, 0, True),
]

REFUSED = "Point record format not supported"


def records(rng, count):
    """Raw record values: the integer extremes first, then random ones."""
    corners = [
        (INT32_MIN, INT32_MAX, 0, 0, 0.0, (0, 0, 0)),
        (INT32_MAX, INT32_MIN, -1, 65535, -1.0e9, (65535, 65535, 65535)),
        (0, 0, 0, 110, 0.5, (1, 32768, 65534)),
    ]
    out = list(corners)
    while len(out) < count:
        out.append((
            rng.randint(INT32_MIN, INT32_MAX),
            rng.randint(-5_000_000, 5_000_000),
            rng.randint(-100_000, 100_000),
            rng.randint(0, 65535),
            rng.uniform(0.0, 2.0e9),
            (rng.randint(0, 65535), rng.randint(0, 65535), rng.randint(0, 65535)),
        ))
    return out


def make_case(directory, case, seed):
    name, minor, fmt, scale, offsets, extra, vlr_count, padding, legacy_zero = case
    rng = random.Random(seed)
    count = rng.randint(250, 400)
    points = records(rng, count)
    header_size = HEADER_SIZES[minor]

    vlrs = b""
    for k in range(vlr_count):
        payload = bytes(rng.randrange(256) for _ in range(rng.randint(0, 40)))
        vlrs += VLR_HEADER.pack(0, b"VeldraTest", 1000 + k, len(payload), b"test record %d" % k) + payload
    point_offset = header_size + len(vlrs) + padding
    record_length = POINT_FORMATS[fmt].size + extra

    body = b""
    for x, y, z, intensity, gps, (r, g, b) in points:
        fields = [x, y, z, intensity, rng.randrange(256), rng.randrange(256), rng.randint(-90, 90),
                  rng.randrange(256), rng.randrange(65536)]
        if HAS_TIME[fmt]:
            fields.append(gps)
        if HAS_RGB[fmt]:
            fields += [r, g, b]
        body += POINT_FORMATS[fmt].pack(*fields) + bytes(rng.randrange(256) for _ in range(extra))

    def real(value, axis):
        return value * scale + offsets[axis]

    xs = [real(p[0], 0) for p in points]
    ys = [real(p[1], 1) for p in points]
    zs = [real(p[2], 2) for p in points]
    legacy = 0 if legacy_zero else count
    by_return = [legacy, 0, 0, 0, 0]
    header = HEADER_12.pack(
        b"LASF", 7, 0, 0x12345678, 1, 2, b"veldrate", 1, minor,
        b"VELDRA TEST FIXTURE", b"lasfiles.py", 200, 2024, header_size, point_offset, vlr_count,
        fmt, record_length, legacy, *by_return, scale, scale, scale, *offsets,
        max(xs), min(xs), max(ys), min(ys), max(zs), min(zs))
    if minor >= 3:
        header += HEADER_13_TAIL.pack(0)
    if minor >= 4:
        header += HEADER_14_TAIL.pack(0, 0, count, count, *([0] * 14))
    assert len(header) == header_size

    with open(os.path.join(directory, name + ".las"), "wb") as f:
        f.write(header + vlrs + bytes(padding) + body)

    expected = {"format": fmt, "version": "1.%d" % minor, "refused": REFUSED if fmt == 0 else None, "points": []}
    if fmt != 0:
        for (x, y, z, intensity, gps, rgb) in points:
            expected["points"].append({
                "x": real(x, 0), "y": real(y, 1), "z": real(z, 2), "intensity": intensity,
                "rgb": list(rgb) if HAS_RGB[fmt] else None,
                "gpsTime": gps if HAS_TIME[fmt] else None,
            })
    with open(os.path.join(directory, name + ".json"), "w") as f:
        json.dump(expected, f)


def make(directory, expectations=True):
    os.makedirs(directory, exist_ok=True)
    for seed, case in enumerate(CASES):
        make_case(directory, case, 1000 + seed)
        if not expectations:
            os.remove(os.path.join(directory, case[0] + ".json"))


def read(path):
    """The header and points of a LAS file of format 0 to 3, as a reader of the public format gives them."""
    with open(path, "rb") as f:
        data = f.read()
    h = HEADER_12.unpack_from(data, 0)
    minor, header_size, point_offset, fmt, record_length, legacy = h[8], h[13], h[14], h[16], h[17], h[18]
    scale, offsets = h[24:27], h[27:30]
    bounds = h[30:36]
    count = legacy
    if minor >= 4 and header_size >= 375:
        count = HEADER_14_TAIL.unpack_from(data, 235)[2] if legacy == 0 else legacy
    layout = POINT_FORMATS[fmt]
    points = []
    for i in range(count):
        values = layout.unpack_from(data, point_offset + i * record_length)
        point = {axis: values[k] * scale[k] + offsets[k] for k, axis in enumerate("xyz")}
        point["intensity"] = values[3]
        point["gpsTime"] = values[9] if HAS_TIME[fmt] else None
        point["rgb"] = list(values[-3:]) if HAS_RGB[fmt] else None
        points.append(point)
    header = {"version": "1.%d" % minor, "format": fmt, "count": count, "scale": scale, "offset": offsets,
              "max": bounds[0::2], "min": bounds[1::2]}
    return {"header": header, "points": points}


def main(argv):
    if len(argv) == 3 and argv[1] == "make":
        make(argv[2])
        return 0
    if len(argv) == 3 and argv[1] == "seeds":
        make(argv[2], expectations=False)
        return 0
    if len(argv) == 3 and argv[1] == "print":
        json.dump(read(argv[2]), sys.stdout)
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
