#!/usr/bin/env python3
"""Compares the logbook family's binary forms (printed by the wire dump
program) with the same values packed by Python's struct module."""

import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "FamilyChecks"))
import wire_golden  # noqa: E402


def text(value, wide=False):
    data = value.encode("utf-8")
    return struct.pack("<H" if wide else "<B", len(data)) + data


def some(fmt, value):
    return struct.pack("<B" + fmt, 1, value)


NONE = b"\x00"


def distribution(a, b, c, d):
    return struct.pack("<4f", a, b, c, d)


def battery(version):
    body = struct.pack("<bbhhhf", 80, 35, 5200, 5400, 120, 410.5) + some("f", -2.5) + struct.pack("<ff", 41.0, 0.03)
    if version >= 9:
        body += some("f", 12.5) + NONE + some("f", 30.0) + struct.pack("<BB2f", 1, 2, 3.9, 3.85)
    return body


def motor(version):
    body = distribution(20, 45, 30, 4) + distribution(0, 0, 0, 0) + struct.pack("<fffI", 1.5, -1.5, 0.125, 0xDEADBEEF)
    if version >= 7:
        body += some("I", 5)
    return body


def identification(version):
    body = NONE * 3
    if version >= 4:
        body += struct.pack("<B", 1) + struct.pack("<B", 1) + text("S") + NONE * 3
    body += NONE * 15
    if version >= 8:
        body += some("?", True)
    return body


def expected():
    return {
        "get_flight_list": struct.pack("<IIBH", 0, 512, 7, 0),
        "flight_list": struct.pack("<IIH", 1100, 1024, 2) + text("ab") + struct.pack("<H", 3)
        + text("\u00e9t\u00e9") + struct.pack("<H", 65535),
        "get_flight": text("uid-7"),
        "flight": text("u") + struct.pack("<H", 2) + text('{"alerts":[]}', wide=True),
        "component_identification": NONE + struct.pack("<B", 1) + text("A1") + NONE + NONE,
        "lidar_alert_count": struct.pack("<II", 7, 3),
        "alert": struct.pack("<BBqq", 2, 3, -1, 1718012345678901),
        "time_sync": some("q", 10) + NONE + struct.pack("<q", -20) + NONE + some("q", 1) + NONE,
        "radiation": distribution(0.1, 2.5, 0.75, 0.01) + struct.pack("<ff", 1.25, 3000.5),
        "battery": battery(10),
        "battery_v8": battery(8),
        "motor": motor(10),
        "motor_v6": motor(6),
        "identification": identification(10),
        "identification_v7": identification(7),
        "identification_v3": identification(3),
        "descriptor": text("flight-1") + struct.pack("<IIB", 4, 12, 1) + struct.pack("<B", 1) + text("Tank") + NONE
        + text("F") + struct.pack("<IIf", 9, 1718012345, 321.5) + some("?", False)
        + struct.pack("<B", 1) + struct.pack("<ddf", 46.5219, 6.6323, 123.4),
    }


if __name__ == "__main__":
    sys.exit(wire_golden.run(__doc__, expected(),
                             sizes={"get_flight_list": 11, "component_identification": 7, "lidar_alert_count": 8,
                                    "alert": 18, "battery": 46, "motor": 53, "motor_v6": 48,
                                    "identification_v3": 18}))
