#!/usr/bin/env python3
"""Compares the binary forms of device and payload records with struct.

The program given by --program prints one line per record, "<name> <hex>";
each must equal what Python's struct module packs, little-endian, from the
same values as the program sets.
"""

import argparse
import struct
import subprocess
import sys


def settings():
    gates = struct.pack("<B", 2) + struct.pack("<HHBB", 100, 20, 50, 1) + struct.pack("<HHBB", 300, 40, 60, 0)
    return (struct.pack("<BBB?Iff", 2, 1, 42, True, 123456, 100.5, 5.0) + gates
            + struct.pack("<?f", False, 5920.0))


def expected():
    text = "pilot@example.com".encode()
    return {
        "vio.CameraExposureTime": struct.pack("<BH", 2, 500),
        "vio.CamerasFrameInfos": struct.pack("<IQ", 1, 2),
        "vio.CamerasFrameInfos.max": struct.pack("<IQ", 0xFFFFFFFF, 0x8000000000000005),
        "vio.ModuleHealth": struct.pack("<fff", 1.0, 2.0, 3.3),
        "rid.PilotPosition": struct.pack("<ddf", 46.5191, -6.5668, 420.5),
        "rid.DroneGnssPosition": struct.pack("<Bddf", 1, 1.5, 2.5, 3.5),
        "oust.Alert": struct.pack("<IBQ", 0x01020304, 1, 0x1122334455667788),
        "logger.State": struct.pack("<BBB2sHHB", 3, 1, 2, b"ab", 12, 34, 3),
        "bld.BlockData": struct.pack("<I32B", 77, *[i * 7 for i in range(32)]),
        "bld.FirmwareHash": struct.pack("<20B", *[255 - i for i in range(20)]),
        "mntc.DeviceStatus": struct.pack("<BBII", 12, 2, 3600, 120),
        "mntc.CameraPitchCalibration": struct.pack("<f", -1.5),
        "autom.AutonomousMode": struct.pack("<BB", 1, 4),
        "autom.ReturnToSignalActivationDelay": struct.pack("<I", 30000),
        "dbg.Text": struct.pack("<B2sB", 2, b"hi", 3),
        "usr.User": struct.pack("<B", len(text)) + text,
        "ut.Settings": settings(),
        "ut.Calibration": struct.pack("<Bf", 1, 5920.0),
        "ut.PwmSettings": struct.pack("<BH", 6, 1500),
        "ut.AScanPacket": struct.pack("<IHBBB5B", 0x0A0B0C0D, 4096, 3, 21, 5, *range(0xF0, 0xF5)),
        "ut.MeasurementData": (struct.pack("<Bff", 2, 12.5, -0.0) + struct.pack("<BHH", 1, 10, 90) + settings()
                               + struct.pack("<BB", 0x84, 0xC2)),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    args = parser.parse_args()

    output = subprocess.run([args.program], check=True, stdout=subprocess.PIPE, text=True).stdout
    actual = {}
    for line in output.splitlines():
        name, _, digits = line.partition(" ")
        actual[name] = bytes.fromhex(digits)

    wanted = expected()
    failures = 0
    for name in sorted(set(wanted) | set(actual)):
        if name not in actual:
            print("%s: not printed by the program" % name)
        elif name not in wanted:
            print("%s: no struct packing for it" % name)
        elif actual[name] != wanted[name]:
            print("%s: program %s, struct %s" % (name, actual[name].hex(" "), wanted[name].hex(" ")))
        else:
            print("%s: %d bytes match" % (name, len(actual[name])))
            continue
        failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
