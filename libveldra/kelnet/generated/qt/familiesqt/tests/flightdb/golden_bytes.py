#!/usr/bin/env python3
"""Compares the flight-database family's binary forms (printed by the wire dump
program) with the same values packed by Python's struct module."""

import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "FamilyChecks"))
import wire_golden  # noqa: E402

MOTOR = 15


def text(value, bound):
    data = value.encode("utf-8")[:bound]
    return struct.pack("<B", len(data)) + data


def expected():
    camera = struct.pack("<B", 1) + text("CAM", 4) + struct.pack("<HHB", 2, 300, 1)
    identification = struct.pack("<B", 0) + text("A", 45) + text("I", 45) + text("F", 45) + struct.pack("<BB", 3, 1)
    # Flight-database distributions: mean, variance, min, max (phaseId only up to version 4);
    # logbook distributions: min, max, mean, variance.
    motor = struct.pack("<BB", MOTOR, 1) + struct.pack("<4f", 3, 4, 1, 2) + struct.pack("<4f", 5, 6, 7, 8) \
        + struct.pack("<II", 9, 10)
    return {
        "camera_files": camera,
        "camera_files_v6": camera[:-1],
        "camera_files_long_prefix": struct.pack("<B", 0) + text("CAMERA", 4) + struct.pack("<HHB", 0, 0, 0),
        "flight_identification": identification,
        "flight_identification_v2": struct.pack("<B", 0) + text("I", 45) + text("F", 45) + struct.pack("<BB", 3, 1),
        "trajectory": struct.pack("<B4hH", 1, -5, 120, -30, 510, 2400),
        "flight_statistics": struct.pack("<BIH", 2, 3600, 42),
        "distribution": struct.pack("<4f", 1, 2, 3, 4),
        "distribution_v4": struct.pack("<B4f", 7, 1, 2, 3, 4),
        "rf_link_twelve": struct.pack("<B4f", 3, 0.5, 0.25, 0, 1) + struct.pack("<B9H", 9, *range(1, 10)),
        "piloting_modes": struct.pack("<B3HB2H", 2, 10, 20, 30, 3, 40, 50),
        "motors_stats": struct.pack("<BB", 5, 1) + motor,
        "gnss_stats": struct.pack("<B4f4fII", 4, 5, 6, 7, 8, 1, 2, 3, 4, 30, 600),
        "lidar_monitoring_bare": struct.pack("<B4fB", 0, 1, 2, 3, 4, 0),
        "lidar_monitoring": struct.pack("<B4f4fB", 1, 20, 40, 30, 2, 1, 2, 3, 4, 3)
        + b"".join(struct.pack("<II", 100 + i, i + 1) for i in range(3)),
        "control_stats": struct.pack("<BHII", 1, 3, 1500, 0),
    }


def main():
    golden = expected()
    # The vectors as the flight-database records are documented.
    assert golden["camera_files"] == bytes.fromhex("01 03 43 41 4D 02 00 2C 01 01")
    assert golden["flight_identification"] == bytes.fromhex("00 01 41 01 49 01 46 03 01")
    assert golden["flight_identification_v2"] == bytes.fromhex("00 01 49 01 46 03 01")
    assert golden["flight_statistics"] == bytes.fromhex("02 10 0E 00 00 2A 00")
    assert golden["control_stats"] == bytes.fromhex("01 03 00 DC 05 00 00 00 00 00 00")
    sizes = {"camera_files_v6": 9, "distribution": 16, "distribution_v4": 17, "piloting_modes": 12,
             "lidar_monitoring_bare": 18, "lidar_monitoring": 58, "motors_stats": 44}
    return wire_golden.run(__doc__, golden, sizes)


if __name__ == "__main__":
    sys.exit(main())
