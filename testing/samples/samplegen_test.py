"""samplegen, as scripts/sample runs it, writing two sample folders: each
flight it writes is a flight of its own, so both folders' flights can live in
the flight library side by side.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import unittest
import uuid

SAMPLEGEN = None


def flight_uuid(folder):
    """The uuid in the descriptor of the flight file samplegen wrote in folder."""
    path = os.path.join(folder, "flight", "flight-00000", "flight.ekvo")
    with open(path, encoding="utf-8") as file:
        return json.load(file)["descriptor"]["uuid"]


class SampleFlights(unittest.TestCase):
    def test_each_sample_flight_has_its_own_uuid(self):
        with tempfile.TemporaryDirectory() as root:
            folders = [os.path.join(root, name) for name in ("first", "second")]
            for folder in folders:
                run = subprocess.run([SAMPLEGEN, folder], capture_output=True, text=True, timeout=300,
                                     env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
                self.assertEqual(run.returncode, 0, run.stderr)
            uuids = [flight_uuid(folder) for folder in folders]
            for text in uuids:
                self.assertEqual(str(uuid.UUID(text)), text)
            self.assertNotEqual(uuids[0], uuids[1])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--samplegen", required=True)
    options, rest = parser.parse_known_args()
    SAMPLEGEN = options.samplegen
    unittest.main(argv=[sys.argv[0]] + rest)
