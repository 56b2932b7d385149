#!/usr/bin/env python3
"""Checks a family library's definition text against jq.

The text that the library's definition() returns (printed by --program) must
equal, byte for byte, what `jq -cSa` prints for the definition file once every
generator key (a key starting with "$", at any level) is removed. When the
definition gives "$length" (the length its family's description states for the
text), the text must also be exactly that long.
"""

import argparse
import json
import subprocess
import sys


def stated_length(definition):
    """The definition's "$length", or None when it states none."""
    with open(definition, encoding="utf-8") as handle:
        document = json.load(handle)
    return document.get("$length") if isinstance(document, dict) else None


def length_problem(text, length):
    """What is wrong with the text's length, or None when it has the stated one."""
    if length is None or len(text) == length:
        return None
    difference = len(text) - length
    return "definition text is %d characters, %d %s than the stated \"$length\" %d" % (
        len(text), abs(difference), "more" if difference > 0 else "fewer", length)

JQ_FILTER = 'walk(if type == "object" then with_entries(select(.key | startswith("$") | not)) else . end)'


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--jq", default="jq")
    parser.add_argument("--program", required=True)
    parser.add_argument("--definition", required=True)
    args = parser.parse_args()

    expected = subprocess.run([args.jq, "-cSa", JQ_FILTER, args.definition], check=True,
                              stdout=subprocess.PIPE).stdout
    if expected.endswith(b"\n"):
        expected = expected[:-1]
    actual = subprocess.run([args.program], check=True, stdout=subprocess.PIPE).stdout
    problem = length_problem(actual, stated_length(args.definition))
    if actual == expected and problem is None:
        print("definition text matches jq (%d bytes)" % len(actual))
        return 0
    if problem is not None:
        print(problem)
    if actual == expected:
        return 1
    index = next((i for i in range(min(len(actual), len(expected))) if actual[i] != expected[i]),
                 min(len(actual), len(expected)))
    print("definition text differs from jq at byte %d (library %d bytes, jq %d bytes)"
          % (index, len(actual), len(expected)))
    print("library: ...%s..." % actual[max(0, index - 60):index + 60].decode("latin-1"))
    print("jq:      ...%s..." % expected[max(0, index - 60):index + 60].decode("latin-1"))
    return 1


if __name__ == "__main__":
    sys.exit(main())
