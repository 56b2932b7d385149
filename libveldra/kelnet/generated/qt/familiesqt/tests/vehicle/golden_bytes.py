#!/usr/bin/env python3
"""Compares the vehicle families' binary forms (printed by the wire dump
program) with the same values packed by Python's struct module."""

import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "FamilyChecks"))
import wire_golden  # noqa: E402


def motor_health(i):
    # identifier (Esc, i), runTime, runTimeResettable, coil, mcu, GettingOld
    return struct.pack("<BBIIhhb", 7, i, 100000 + i, 5000 + i, -40 + i, 120 - i, 1)


def imu_calib(timestamp=True):
    body = struct.pack("<bB", 2, 1)
    body += struct.pack("<9f", *[0.5 * i for i in range(9)])
    body += struct.pack("<3f", *[0.01 * (i + 1) for i in range(3)])
    body += struct.pack("<9f", *[-1.25 * i for i in range(9)])
    body += struct.pack("<3f", *[-0.02 * (i + 1) for i in range(3)])
    return body + (struct.pack("<I", 1700000000) if timestamp else b"")


def camera_calib(timestamp=True):
    body = struct.pack("<b", 1)
    body += struct.pack("<4f", 600.5, 601.25, 320.0, 240.0)
    body += struct.pack("<3f", 0.1, -0.2, 0.3)
    body += struct.pack("<4f", 0.0, 0.0, 0.0, 1.0)
    body += struct.pack("<4f", -0.01, 0.002, -0.0003, 0.00004)
    return body + (struct.pack("<I", 1699999999) if timestamp else b"")


def battery_status(probes=True):
    head = struct.pack("<BB IB HB IB", 80, 0, 4200, 2, 24100, 0, 12, 0)
    cells = struct.pack("<B HB HB", 2, 4010, 0, 4020, 0x80)
    if probes:
        temperatures = struct.pack("<fB fB", 31.5, 0, 32.5, 1)
    else:
        temperatures = struct.pack("<fB", 30.5, 0)
    # statusFlag: an enum of one item travels as a bool byte.
    return head + cells + temperatures + struct.pack("<?", True)


LINK = 2 | (4 << 7) | (1 << 14)


def expected():
    return {
        "motors_states": bytes.fromhex("01 0F 00 01 23 00 00 B0 04 00"),
        "motors_health_five": struct.pack("<B", 4) + b"".join(motor_health(i) for i in range(4)),
        "lever_threshold": struct.pack("<f", 12.5),
        "imu_calib": imu_calib(),
        "imu_calib_v1": imu_calib(False),
        "camera_calib": camera_calib(),
        "camera_calib_v0": camera_calib(False),
        "battery_status": battery_status(),
        "battery_status_v1": battery_status(False),
        "battery_history_record": struct.pack("<HI6BBBBhQH", 12, 70000, 24, 5, 17, 9, 30, 59, 3, 150, 97, -25,
                                              0x0102030405060708, 0xBEEF)
        + struct.pack("<B6H", 6, *[3900 + i for i in range(6)]) + struct.pack("<2b", -5, 40),
        "link": struct.pack("<H", LINK),
        "links_status": struct.pack("<B", 16)
        + b"".join(struct.pack("<H6I", LINK, i, i * 10, 3, 4, 5, 0xFFFFFFFF) for i in range(16)),
        "ack": struct.pack("<bb", 0, 0),
        "control_mode": struct.pack("<bb", 1, 12),
        "control_mode_v1": struct.pack("<b", 1),
        "speed_control_mode": struct.pack("<B", 0x2F),
        "distance_lock_state": struct.pack("<B fB f", 0x5, 2.75, 4, 3.5),
        "rc_layout": struct.pack("<B", 0xFF),
        "auto_descent_mode": struct.pack("<?", True),
        "velocity_setpoint": struct.pack("<fffB f", 1.5, -2.0, 0.25, 0x40, -0.75),
        "acceleration_setpoint": struct.pack("<fff f B", 0.5, 0.0, -9.81, 0.125, 0x03),
    }


def main():
    # The pinned sizes of the families' binary forms.
    sizes = {"imu_calib": 102, "imu_calib_v1": 98, "camera_calib": 65, "camera_calib_v0": 61,
             "battery_status": 33, "battery_status_v1": 28, "battery_history_record": 42, "links_status": 417}
    return wire_golden.run(__doc__, expected(), sizes)


if __name__ == "__main__":
    sys.exit(main())
