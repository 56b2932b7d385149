#!/usr/bin/env python3
"""Checks a family library's definition text against jq.

The text that the library's definition() returns (printed by --program) must
equal, byte for byte, what `jq -cSa` prints for the definition file once every
generator key (a key starting with "$", at any level) is removed.
"""

import argparse
import subprocess
import sys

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
    if actual == expected:
        print("definition text matches jq (%d bytes)" % len(actual))
        return 0
    index = next((i for i in range(min(len(actual), len(expected))) if actual[i] != expected[i]),
                 min(len(actual), len(expected)))
    print("definition text differs from jq at byte %d (library %d bytes, jq %d bytes)"
          % (index, len(actual), len(expected)))
    print("library: ...%s..." % actual[max(0, index - 60):index + 60].decode("latin-1"))
    print("jq:      ...%s..." % expected[max(0, index - 60):index + 60].decode("latin-1"))
    return 1


if __name__ == "__main__":
    sys.exit(main())
