#!/usr/bin/env python3
"""Reads a packet log (".kvn") on its own, without the C++ runtime: deframes
it, checks every frame's CRC-16 (CRC-16/CCITT-FALSE, with crcmod), parses each
header, takes the family definition frames (identifier FF FF) apart from the
messages, and counts the messages per family and message id.

With --definitions DIR, every definition read must equal, as text and as
parsed JSON, the form `jq -cSa` gives of the definition file under DIR with
the same "id" (generator-only keys, those starting with "$", removed), and
every family there must have its definition in the log.

With --records FILE (the records file of synthetic_packet_log), the messages
must be those of the file: same identifiers and payloads, in the same order,
hence the same counts.

Prints a summary; exits 0 when everything matched, 1 otherwise, 2 on bad use.
"""

import argparse
import collections
import glob
import json
import os
import subprocess
import sys

import crcmod.predefined

START, STOP, SEPARATOR, ESCAPE = 0xAA, 0x55, 0xF0, 0xA5
UNESCAPE = {0xAB: 0xAA, 0xAC: 0x55, 0xAD: 0xF0, 0xAF: 0xA5}
DEFINITION = (0xFF, 0xFF)
crc16 = crcmod.predefined.mkCrcFun("crc-ccitt-false")


class Frame:
    def __init__(self, data, separators, offset):
        self.data = data              # unescaped bytes, CRC included, separators left out
        self.separators = separators  # positions in data where a raw separator stood
        self.offset = offset          # where the frame's start byte is in the file


def deframe(raw):
    """Yields ("frame", Frame) and ("stray", count) in file order."""
    frame = None
    stray = 0
    escaped = False
    for position, byte in enumerate(raw):
        if byte == START:
            if frame is not None:
                stray += len(frame.data) + 1
            frame = Frame(bytearray(), [], position)
            escaped = False
            continue
        if frame is None:
            stray += 1
            continue
        if escaped:
            escaped = False
            if byte in UNESCAPE:
                frame.data.append(UNESCAPE[byte])
            else:
                stray += len(frame.data) + 2
                frame = None
            continue
        if byte == ESCAPE:
            escaped = True
        elif byte == STOP:
            if stray:
                yield "stray", stray
                stray = 0
            yield "frame", frame
            frame = None
        elif byte == SEPARATOR:
            frame.separators.append(len(frame.data))
        else:
            frame.data.append(byte)
    if frame is not None:
        stray += len(frame.data) + 1
    if stray:
        yield "stray", stray


def parse_header(data):
    """Returns (header dict, its size); raises ValueError when data is too short."""
    def take(at, count):
        if at + count > len(data):
            raise ValueError("header ends early")
        return data[at:at + count]

    header = {"format": take(0, 1)[0]}
    at = 1
    fmt = header["format"]
    if fmt & 0x02:
        header["timestamp_us"] = int.from_bytes(take(at, 5), "little")
        at += 5
    if fmt & 0x04:
        first, source = take(at, 2)
        count = first & 0x0F
        header["routing"] = {"flag": bool(first & 0x80), "hops": (first >> 4) & 0x07, "source": source,
                             "destinations": list(take(at + 2, count))}
        at += 2 + count
    if fmt & 0x10:
        header["priority"] = take(at, 1)[0]
        at += 1
    if fmt & 0x08:
        header["sequence"] = int.from_bytes(take(at, 2), "little")
        at += 2
    if fmt & 0x01:
        ack = take(at, 3)
        header["ack"] = (int.from_bytes(ack[:2], "little"), ack[2])
        at += 3
    return header, at


def split_messages(frame, header_size, body_size):
    """The frame's messages as (family, message, payload); raises ValueError."""
    if header_size == body_size:
        # A frame that holds only a header is a packet without messages,
        # whatever separators it held.
        return []
    if any(s < header_size or s > body_size for s in frame.separators):
        raise ValueError("separator outside the messages")
    bounds = [header_size] + frame.separators + [body_size]
    messages = []
    for begin, end in zip(bounds, bounds[1:]):
        if end - begin < 2:
            raise ValueError("message without identifier")
        messages.append((frame.data[begin], frame.data[begin + 1], bytes(frame.data[begin + 2:end])))
    return messages


def jq_definitions(folder):
    """jq -cSa of every definition under folder, generator keys removed, by family id."""
    strip = 'walk(if type == "object" then with_entries(select(.key | startswith("$") | not)) else . end)'
    result = {}
    for path in sorted(glob.glob(os.path.join(folder, "*", "*.json"))):
        text = subprocess.run(["jq", "-cSa", strip, path], check=True, capture_output=True, text=True).stdout.strip()
        result[json.loads(text)["id"]] = (path, text)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("log")
    parser.add_argument("--definitions", help="folder of the family definitions (<family>/<Name>.json)")
    parser.add_argument("--records", help="records file written beside the log")
    parser.add_argument("--counts", action="store_true", help="print the count of every message")
    args = parser.parse_args()

    try:
        with open(args.log, "rb") as stream:
            raw = stream.read()
    except OSError as error:
        print("cannot read %s: %s" % (args.log, error))
        return 2

    problems = []
    frames = bad_crc = bad_header = stray = 0
    definitions = {}
    messages = []
    for kind, item in deframe(raw):
        if kind == "stray":
            stray += item
            continue
        frames += 1
        frame = item
        if len(frame.data) < 3:
            bad_crc += 1
            continue
        body_size = len(frame.data) - 2
        expected = int.from_bytes(frame.data[body_size:], "little")
        if crc16(bytes(frame.data[:body_size])) != expected:
            bad_crc += 1
            continue
        try:
            header, header_size = parse_header(frame.data[:body_size])
            frame_messages = split_messages(frame, header_size, body_size)
        except ValueError:
            bad_header += 1
            continue
        for family, message, payload in frame_messages:
            if (family, message) == DEFINITION:
                text = payload.decode("utf-8")
                family_id = json.loads(text)["id"]
                if family_id in definitions:
                    problems.append("family %d defined twice" % family_id)
                definitions[family_id] = text
            else:
                messages.append((family, message, payload, header.get("timestamp_us")))

    counts = collections.Counter((family, message) for family, message, _, _ in messages)
    print("%d frames, %d with a bad CRC, %d with a bad header, %d stray bytes" % (frames, bad_crc, bad_header, stray))
    print("%d family definitions, %d messages of %d kinds" % (len(definitions), len(messages), len(counts)))
    if bad_crc or bad_header:
        problems.append("%d frames failed their CRC, %d their header" % (bad_crc, bad_header))
    if args.counts:
        for (family, message), count in sorted(counts.items()):
            print("  %3d %3d %8d" % (family, message, count))

    if args.definitions:
        expected = jq_definitions(args.definitions)
        for family_id, (path, text) in sorted(expected.items()):
            if family_id not in definitions:
                problems.append("no definition of family %d (%s) in the log" % (family_id, path))
            elif definitions[family_id] != text:
                problems.append("definition of family %d differs from jq's form of %s" % (family_id, path))
            elif json.loads(definitions[family_id]) != json.loads(text):
                problems.append("definition of family %d parses differently from %s" % (family_id, path))
        for family_id in sorted(set(definitions) - set(expected)):
            problems.append("family %d has no definition file" % family_id)
        print("%d definitions compared with jq" % len(expected))

    if args.records:
        with open(args.records, encoding="utf-8") as stream:
            records = [json.loads(line) for line in stream if line.strip()]
        expected_counts = collections.Counter((r["family"], r["message"]) for r in records)
        if expected_counts != counts:
            for key in sorted(set(expected_counts) | set(counts)):
                if expected_counts[key] != counts[key]:
                    problems.append("message %d.%d: %d in the log, %d in the records"
                                    % (key[0], key[1], counts[key], expected_counts[key]))
        for index, (record, message) in enumerate(zip(records, messages)):
            family, message_id, payload, timestamp = message
            if (record["family"], record["message"], record["payload"], record["time_us"]) != \
                    (family, message_id, payload.hex(), timestamp):
                problems.append("message %d (%s) differs from its record" % (index, record["name"]))
                break
        print("%d records compared" % len(records))

    for problem in problems[:50]:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
