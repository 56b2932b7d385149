#!/usr/bin/env python3
"""Compares the flight-data records' binary forms with bytes packed by struct.

The program given by --program prints one line per case, "<case> <hex>"; the
same records are packed here, field by field, from the wire layout.
"""

import argparse
import struct
import subprocess
import sys


def text(value, size_width="B"):
    data = value.encode("utf-8")
    return struct.pack("<" + size_width, len(data)) + data


def audit(created_by="", created_date=0):
    # createdBy, createdDate, lastUpdatedBy, lastUpdatedDate
    return text(created_by) + struct.pack("<q", created_date) + text("") + struct.pack("<q", 0)


def letters(n):
    return "".join(chr(ord("a") + i % 26) for i in range(n))


def cut(n, capacity, size_width="B"):
    """The first `capacity` of n letters, with its size."""
    return text(letters(min(n, capacity)), size_width)


def opt(data):
    return b"\x01" + data


LONG_DESCRIPTION = opt(cut(5000, 4096, "H"))


def tag_sample():
    # id, key, value, color, audit
    return text("t") + text("k") + opt(text("v")) + text("#fff") + audit("me", 5)


def vector3(x, y, z):
    return struct.pack("<fff", x, y, z)


def long_cases():
    cases = {}
    cases["flight_time_sync_full"] = (opt(struct.pack("<q", 1)) + opt(struct.pack("<q", -2)) + struct.pack("<q", 3)
                                      + opt(struct.pack("<q", 0x0102030405060708)) + opt(struct.pack("<q", -9))
                                      + opt(struct.pack("<q", 10)))
    files = opt(struct.pack("<B", 2) + cut(300, 255) + text("v")) + opt(struct.pack("<h", 2))
    files += opt(struct.pack("<B", 1) + text("i")) + opt(struct.pack("<h", 0x1234)) + opt(cut(40, 32))
    files += b"".join(opt(cut(300 + i, 255)) for i in range(13))  # flightLog to thumbnail
    files += opt(struct.pack("<B", 2) + text("o1") + text("o2")) + opt(cut(313, 255))
    cases["flight_files_full"] = files
    cases["flight_identification_long"] = (cut(40, 32) + struct.pack("<H", 1) + cut(50, 45) + cut(46, 45)
                                           + cut(60, 45) + struct.pack("<B", 200))
    cases["set_flight_identification_long"] = cut(50, 45) + cut(46, 45) + cut(60, 45) + struct.pack("<B", 201)

    flight = cut(40, 36) + cut(50, 48) + struct.pack("<iiB", 0, 0, 0) + cut(70, 64) + struct.pack("<qqH", 0, 0, 0)
    flight += present(False) + LONG_DESCRIPTION + robot_identification() + bytes(20) + bytes(13)
    flight += opt(struct.pack("<16f", *range(16))) + cut(41, 36) + struct.pack("<B", 1) + tag_sample()
    flight += audit() + opt(cut(300, 255))
    cases["flight_long"] = flight

    cases["point_of_interest_long"] = (cut(40, 36) + cut(70, 64) + LONG_DESCRIPTION + cut(41, 36)
                                       + struct.pack("<B", 0) + audit() + opt(cut(300, 255)))

    annotations = opt(struct.pack("<B", 1) + cut(70, 64) + vector2(0.5, 0.25))
    annotations += opt(struct.pack("<B", 1) + text("l") + vector2(0, 0) + vector2(1, 1) + struct.pack("<?", True))
    picture = opt(cut(300, 255)) + opt(cut(1, 255)) + present(False) + opt(picture_properties()) + opt(annotations)
    pose = vector3(1, 2, 3) + struct.pack("<4f", 1, 0, 0, 0)
    snapshot_ = cut(40, 36) + struct.pack("<q", 7) + LONG_DESCRIPTION + cut(41, 36) + cut(42, 36)
    snapshot_ += opt(cut(300, 255)) + struct.pack("<B", 1) + opt(pose) + opt(struct.pack("<f", -1.5))
    snapshot_ += present(False) + opt(struct.pack("<f", 2.5)) + opt(struct.pack("<f", 0.25))
    snapshot_ += opt(struct.pack("<f", 0.125)) + opt(picture) + opt(struct.pack("<B", 1) + cut(300, 255))
    snapshot_ += struct.pack("<B", 0) + opt(cut(301, 255)) + audit() + present(False)
    cases["snapshot_long"] = snapshot_

    map_object = cut(40, 36) + cut(41, 36) + struct.pack("<B", 4) + cut(300, 255) + struct.pack("<B", 2)
    map_object += present(False) + struct.pack("<B", 1) + cut(42, 36) + cut(301, 255)
    map_object += opt(cut(302, 255) + struct.pack("<b", -3))
    map_object += struct.pack("<B", 1) + cut(43, 36) + cut(303, 255)
    map_object += opt(cut(304, 255)) + audit() + opt(cut(305, 255))
    cases["map_object_long"] = map_object
    cases["relocalization_long"] = struct.pack("<B", 1) + vector3(1, 2, 3) + cut(300, 255)

    cases["inspection_long"] = (cut(40, 36) + cut(70, 64) + LONG_DESCRIPTION + cut(41, 36)
                                + opt(opt(cut(300, 255)) + opt(cut(301, 255))) + struct.pack("<B", 0) + audit()
                                + opt(cut(302, 255)))
    cases["asset_long"] = (cut(40, 36) + cut(70, 64) + LONG_DESCRIPTION + cut(41, 36) + opt(opt(cut(300, 255)))
                           + present(False) + struct.pack("<B", 0) + audit() + opt(cut(301, 255)))
    return cases


def present(flag):
    return struct.pack("<B", 1 if flag else 0)


def vector2(x=0.0, y=0.0):
    return struct.pack("<ff", x, y)


def thermal(min_max=None):
    data = struct.pack("<?f", False, 1.0) + vector2()
    if min_max is None:
        data += present(False)
    else:
        data += present(True) + struct.pack("<6i", *min_max)
    return data + struct.pack("<B", 0)  # colorMap IronBow


def picture_properties():
    # cameraModel, imageSize, brightness, contrast, zoomLevel, zoomCenter, undistorted
    return (struct.pack("<B", 0) + struct.pack("<ii", 0, 0) + struct.pack("<fff", 0.0, 1.0, 1.0)
            + vector2() + struct.pack("<?", False) + thermal())


def robot_identification():
    device_info = struct.pack("<BB", 0, 0) + text("") * 4  # identifier, model, firmware, serial, revision
    # model, main, components count, auth flag, nickName, color
    return struct.pack("<B", 0) + device_info + struct.pack("<B", 0) + present(False) + text("") + struct.pack("<I", 0)


def xyz(x_neg, x, y_neg, y, z_neg, z, bit63=False):
    x_neg, y_neg, z_neg = bool(x_neg), bool(y_neg), bool(z_neg)
    value = (int(x_neg) | (x & 0xFFFFF) << 1 | int(y_neg) << 21 | (y & 0xFFFFF) << 22 | int(z_neg) << 42
             | (z & 0xFFFFF) << 43 | int(bit63) << 63)
    return struct.pack("<Q", value)


def point_cloud_151():
    data = struct.pack("<BBBII", 3, 7, 2, 1000000, 4500) + struct.pack("<B", 150)
    for i in range(150):
        data += xyz(i & 1, i, i & 2, 2 * i, i & 4, 3 * i) + struct.pack("<B", i % 256)
    return data


def snapshot(id_="", time=0, criticality=0, pitch=None, context=None, path=None):
    data = text(id_) + struct.pack("<q", time) + present(False) + text("") + text("") + present(False)
    data += struct.pack("<B", criticality) + present(False)
    data += present(False) if pitch is None else present(True) + struct.pack("<f", pitch)
    data += present(False) * 5  # dronePose, wallDistance, radiationDoseRate, thickness, picture
    if context is None:
        data += present(False)
    else:
        data += present(True) + struct.pack("<B", len(context)) + b"".join(text(p) for p in context)
    data += struct.pack("<B", 0) + present(False) + audit()  # tags, thumbnail, audit
    data += present(False) if path is None else present(True) + text(path)
    return data


def flight_identification(version):
    data = text("uuid") + struct.pack("<H", 513)
    if version == 2:
        data += text("tank")
    return data + text("yearly") + text("north") + struct.pack("<B", 9)


def flight_sample():
    data = text("f-1") + text("") + struct.pack("<iiB", 5, -2, 2) + text("n")
    data += struct.pack("<qqH", 1700000000, 5000000, 0x41)
    data += present(True) + struct.pack("<ddf", 46.5, 6.625, 400.0)  # location
    data += present(False) + robot_identification() + bytes(20)  # description, robot, files
    data += struct.pack("<BBqBBB", 0, 0, -7, 0, 0, 0)  # timeSync
    data += present(False) + text("i") + struct.pack("<B", 0) + audit() + present(True) + text("p")
    return data


def relocalization_one():
    return struct.pack("<B", 1) + struct.pack("<fff", 1.0, 2.0, 3.0) + text("c")


EXPECTED = {
    "take_snapshot": struct.pack("<qBH", 1, 3, 0x0102),
    "picture_properties_default": picture_properties(),
    "thermal_with_min_max": thermal([0, 65535, 0, 65535, 0, 65535]),
    "picture_default": bytes(5),
    "snapshot_default": snapshot(),
    "snapshot_sample": snapshot("s-1", -5, 4, -12.5, ["a.png", "b.png"], "snapshots/s-1"),
    "flight_flags_41": struct.pack("<H", 0x41),
    "flight_identification_v2": flight_identification(2),
    "flight_identification_v1": flight_identification(1),
    "flight_files_default": bytes(20),
    "flight_files_video_count": present(False) + present(True) + struct.pack("<h", -1) + bytes(18),
    "flight_time_sync_default": struct.pack("<BBqBBB", 0, 0, 0, 0, 0, 0),
    "flight_sample": flight_sample(),
    "point_1000_m2500_0_scale0": xyz(False, 1000, True, 2500, False, 0),
    "point_1000_m2500_0_scale2": xyz(False, 250, True, 625, False, 0),
    "point_bit63_set_x": xyz(False, 5, False, 0, False, 0, bit63=True),
    "point_cloud_151": point_cloud_151(),
    "map_object_default": bytes(9) + audit() + present(False),
    "trajectory_point": struct.pack("<3f4f", 1.5, -2.0, 3.25, 0.5, 0.5, -0.5, 0.5),
    "relocalization_ready": struct.pack("<B", 4),
    "inspection_files_present": text("") * 2 + present(False) + text("") + present(True) + present(False) * 2
    + struct.pack("<B", 0) + audit() + present(False),
    "asset_files_present": text("") * 2 + present(False) + text("") + present(True) + present(False)
    + present(False) + struct.pack("<B", 0) + audit() + present(False),
    "asset_relocalization": text("") * 2 + present(False) + text("") + present(False) + present(True)
    + relocalization_one() + struct.pack("<B", 0) + audit() + present(False),
    "asset_relocalization_mapping_v1": text("") * 2 + present(False) + text("") + present(False) + present(True)
    + struct.pack("<B", 0) + audit() + present(False),
}

EXPECTED.update(long_cases())

# Sizes stated for the records, checked on the packed bytes themselves.
SIZES = {"picture_properties_default": 45, "thermal_with_min_max": 39, "snapshot_default": 25 + 18,
         "flight_time_sync_default": 13, "point_cloud_151": 1362, "map_object_default": 28, "take_snapshot": 11}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    args = parser.parse_args()

    output = subprocess.run([args.program], check=True, stdout=subprocess.PIPE, text=True).stdout
    actual = {}
    for line in output.splitlines():
        name, _, hex_text = line.partition(" ")
        actual[name] = bytes.fromhex(hex_text)

    failures = []
    for name, size in SIZES.items():
        if len(EXPECTED[name]) != size:
            failures.append("%s: packed %d bytes, the record is %d" % (name, len(EXPECTED[name]), size))
    for name in sorted(set(EXPECTED) | set(actual)):
        if name not in actual:
            failures.append("%s: not printed by the program" % name)
        elif name not in EXPECTED:
            failures.append("%s: no packed bytes for it" % name)
        elif actual[name] != EXPECTED[name]:
            failures.append("%s:\n  program %s\n  struct  %s" % (name, actual[name].hex(), EXPECTED[name].hex()))
    for failure in failures:
        print(failure)
    print("%d cases, %d failures" % (len(EXPECTED), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
