"""The comparison behind the families' golden-byte tests: a wire dump program
prints one "name hex" line per value, and each must equal the bytes that
Python's struct module packs from the same values.

A test script builds its golden forms and calls run():

    sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "FamilyChecks"))
    import wire_golden
    sys.exit(wire_golden.run(__doc__, expected(), sizes={"stats": 12}))
"""

import argparse
import subprocess


def run(description, golden, sizes=None):
    """Runs the program named by --program and compares its lines with
    `golden` (name -> bytes); `sizes` (name -> length) pins the golden forms'
    own lengths. Returns the exit status: 0 when everything matches."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--program", required=True)
    args = parser.parse_args()

    output = subprocess.run([args.program], check=True, capture_output=True, text=True).stdout
    actual = {}
    for line in output.splitlines():
        name, _, text = line.partition(" ")
        actual[name] = bytes.fromhex(text)

    failures = []
    for name, size in (sizes or {}).items():
        if len(golden[name]) != size:
            failures.append("%s: the golden form has %d bytes, not %d" % (name, len(golden[name]), size))
    for name in sorted(set(golden) | set(actual)):
        if name not in actual:
            failures.append("%s: not printed by the program" % name)
        elif name not in golden:
            failures.append("%s: no golden form" % name)
        elif actual[name] != golden[name]:
            failures.append("%s:\n  expected %s\n  actual   %s" % (name, golden[name].hex(" "), actual[name].hex(" ")))
    for failure in failures:
        print(failure)
    print("%d values compared, %d differ" % (len(golden), len(failures)))
    return 1 if failures else 0
