#!/usr/bin/env python3
"""Reads the flight data JSON texts that the logbook family writes (printed
by the JSON dump program) with Python's json module and checks the text
rules: valid UTF-8 JSON, no white space outside strings, the members of every
object in ascending key order, and numbers that read back as the values
written (parsed values are compared, not text: Python prints 2.0 where the
writer prints 2)."""

import argparse
import json
import struct
import subprocess
import sys


def f32(value):
    """The value of a float member: the number narrowed to a float, widened back."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def whitespace_outside_strings(text):
    inside = escaped = False
    for char in text:
        if inside:
            if escaped:
                escaped = False
            elif char == "\\":
                escaped = True
            elif char == '"':
                inside = False
        elif char == '"':
            inside = True
        elif char in " \t\r\n":
            return True
    return False


def unsorted_objects(text):
    """The key lists of the objects whose members are not in ascending order."""
    found = []

    def hook(pairs):
        keys = [key for key, _ in pairs]
        if keys != sorted(keys) or len(set(keys)) != len(keys):
            found.append(keys)
        return dict(pairs)

    json.loads(text, object_pairs_hook=hook)
    return found


def numbers(value):
    if isinstance(value, bool):
        return
    if isinstance(value, (int, float)):
        yield value
    elif isinstance(value, dict):
        for item in value.values():
            yield from numbers(item)
    elif isinstance(value, list):
        for item in value:
            yield from numbers(item)


def check_values(name, data):
    """Failures of the values that each text must hold."""
    failures = []

    def expect(what, actual, expected):
        if actual != expected or isinstance(actual, bool) != isinstance(expected, bool):
            failures.append("%s: %s is %r, not %r" % (name, what, actual, expected))

    if name == "empty":
        expect("keys", sorted(data), ["alerts", "descriptor", "files", "robot", "stats", "time_sync"])
        expect("time_sync", data["time_sync"], {"video_offset": 0})
        expect("alerts", data["alerts"], [])
    elif name == "alerts_1200":
        expect("alert count", len(data["alerts"]), 1200)
        expect("last start", data["alerts"][-1]["start_time"], 1199000000)
    elif name == "numbers":
        expect("version", data["version"], -1)
        expect("start_time", data["alerts"][0]["start_time"], 1718012345678901)
        expect("end_time", data["alerts"][0]["end_time"], 2 ** 53)
        descriptor = data["descriptor"]
        expect("session_count", descriptor["session_count"], 0)
        expect("flight_count", descriptor["flight_count"], 0)
        expect("duration", descriptor["duration"], 2)
        expect("latitude", descriptor["location"]["latitude"], 46.5219)
        expect("longitude", descriptor["location"]["longitude"], -0.1)
        expect("altitude", descriptor["location"]["altitude"], f32(123.4))
        expect("altitude", descriptor["location"]["altitude"], 123.4000015258789)
    elif name == "unknown_members":
        expect("keys", "extra" in data, False)
        expect("stats keys", sorted(data["stats"]), ["battery"])
        expect("max_power", data["stats"]["battery"]["max_power"], 7.25)
        expect("battery bar", "bar" in data["stats"]["battery"], False)
    elif name == "text":
        expect("flight_name", data["descriptor"]["flight_name"], 'Cuve "n\u00b02" \u00e9t\u00e9\n')
        expect("uid", data["descriptor"]["uid"], "\u0001")
    elif name == "not_finite":
        expect("latitude", data["descriptor"]["location"]["latitude"], None)
        expect("longitude", data["descriptor"]["location"]["longitude"], None)
        expect("altitude", data["descriptor"]["location"]["altitude"], 1)
    elif name == "full":
        # Every number is one of the sample values, at a float's precision where it is a float.
        allowed = {-5, 200, -1234, 54321, -123456, 3000000, 1700000000123456, 123456789012, 1.5, 46.5219,
                   0.5, 0.25, -0.5, 0.75}
        allowed |= {1000000 * i for i in range(20)} | {1000000 * i + 250000 for i in range(20)}
        for number in numbers(data):
            if number not in allowed:
                failures.append("%s: unexpected number %r" % (name, number))
        stats = data["stats"]
        expect("statistics records", len(stats), 18)
        expect("cells", stats["battery"]["min_cell_voltage"], [1.5] * 6)
        expect("reserved", data["robot"]["reserved"], True)
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    args = parser.parse_args()
    output = subprocess.run([args.program], check=True, capture_output=True).stdout
    failures = []
    names = []
    for line in output.decode("utf-8").splitlines():
        name, _, text = line.partition(" ")
        names.append(name)
        if whitespace_outside_strings(text):
            failures.append("%s: white space outside strings" % name)
        for keys in unsorted_objects(text):
            failures.append("%s: members not in ascending order: %s" % (name, keys))
        failures += check_values(name, json.loads(text))
    expected_names = ["empty", "alerts_1200", "numbers", "unknown_members", "text", "not_finite", "full"]
    if names != expected_names:
        failures.append("texts printed: %s" % names)
    for failure in failures:
        print(failure)
    print("%d texts checked, %d failures" % (len(names), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
