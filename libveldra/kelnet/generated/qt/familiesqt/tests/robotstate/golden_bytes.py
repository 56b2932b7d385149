#!/usr/bin/env python3
"""Compares the robot-state families' binary forms (printed by the wire dump
program) with the same values packed by Python's struct module."""

import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "FamilyChecks"))
import wire_golden  # noqa: E402


def storage(component, flags, remaining, total):
    return struct.pack("<BBII", component, flags, remaining, total)


def camera_state(version):
    new = version >= 2
    body = struct.pack("<bb", 1, 5) if new else b""
    body += struct.pack("<HH", 1600, 33333)
    body += struct.pack("<bbb", 4, -5, 61) if new else b""
    # cameraPitch, EV, the status byte as received (bits 5 and the 4-bit enum)
    body += struct.pack("<bBB", -30, 6, 0x25)
    body += struct.pack("<B", 0x08) if version >= 3 else b""
    body += struct.pack("<H?II", 125, True, 2000000, 31250000)
    body += struct.pack("<IBB?", 5400, 2, 1, True) if new else b""
    return body


def measure(version):
    body = struct.pack("<QB", 1700000000123456, 8) + b"RDS32-07" + struct.pack("<ffB", 0.125, 3.75, 0x0C)
    if version >= 2:
        body += struct.pack("<ff", 0.5, 1234.5)
    if version == 2:
        body += struct.pack("<??", True, False)
    return body


def alert(criticality, alert_type):
    return struct.pack("<H", criticality | (alert_type << 2))


def expected():
    return {
        "stats": struct.pack("<III", 3600000, 1234, 0xDEADBEEF),
        "standby_request": struct.pack("<QII", 1700000000123456, 1700000000, 5000),
        "time_sync": struct.pack("<qbb", -1234567890123, 2, 3),
        "storages_two": struct.pack("<B", 2) + storage(3, 0xE1, 1048576, 62500000) + storage(9, 0, 0, 0xFFFFFFFF),
        "camera_state": camera_state(3),
        "camera_state_v2": camera_state(2),
        "camera_state_v1": camera_state(1),
        "alerts": struct.pack("<B", 3) + alert(1, 64) + alert(2, 73) + alert(3, 82),
        "gnss": struct.pack("<ddfB", 46.519653, 6.632273, 495.25, 0x02)
        + struct.pack("<6f", 1.5, 0.01, -0.02, 1.25, 0.03, 4.0) + struct.pack("<B", 0x01)
        + struct.pack("<fffB", 0.5, -1.25, 0.0625, 0)
        + struct.pack("<6f", 0.1, 0.0, 0.0, 0.1, 0.0, 0.2) + struct.pack("<B", 0x80)
        + struct.pack("<Bf", 17, 1.1),
        "measure": measure(3),
        "measure_v1": measure(1),
        "measure_v2": measure(2),
        "measure_v3": measure(3),
        "thermal_infos": struct.pack("<QHIfI", 1700000000000001, 0x0102, 0x80000003, 41.75, 987654),
        "lights_cmd": struct.pack("<BBB", 3, 1, 1),
    }


def main():
    # The pinned sizes of the families' binary forms.
    sizes = {"stats": 12, "standby_request": 16, "time_sync": 10, "storages_two": 21, "camera_state": 31,
             "camera_state_v2": 30, "camera_state_v1": 18, "gnss": 89, "measure_v1": 26, "measure_v2": 36,
             "measure_v3": 34, "thermal_infos": 22, "lights_cmd": 3}
    return wire_golden.run(__doc__, expected(), sizes)


if __name__ == "__main__":
    sys.exit(main())
