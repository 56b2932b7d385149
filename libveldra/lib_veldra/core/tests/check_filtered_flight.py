"""Checks a filtered logbook flight against the flight it came from.

Usage: check_filtered_flight.py ORIGINAL.json FILTERED.json
The names are gone (asset and inspection name absent, flight name empty),
"radiation" is gone from the statistics, the location is kept with latitude
and longitude rounded half up to one decimal and altitude to the nearest
100 m, members the flight data does not know are dropped, and the rest is
kept. Prints "ok" or fails with the first difference.
"""
import json
import sys
from decimal import Decimal, ROUND_HALF_UP


def rounded(value, quantum):
    return float(Decimal(value).quantize(Decimal(quantum), rounding=ROUND_HALF_UP))


with open(sys.argv[1], encoding="utf-8") as f:
    original = json.load(f)
with open(sys.argv[2], encoding="utf-8") as f:
    filtered = json.load(f)

descriptor, before = filtered["descriptor"], original["descriptor"]
assert "asset_name" not in descriptor, descriptor
assert "inspection_name" not in descriptor, descriptor
assert descriptor["flight_name"] == "", descriptor
for text in ("Jane", "Boiler", "Annual"):
    assert text not in json.dumps(filtered), text

location, was = descriptor["location"], before["location"]
assert location["latitude"] == rounded(was["latitude"], "0.1"), (location, was)
assert location["longitude"] == rounded(was["longitude"], "0.1"), (location, was)
assert location["altitude"] == rounded(was["altitude"], "1E2"), (location, was)

assert "radiation" in original["stats"] and "radiation" not in filtered["stats"], filtered["stats"]
assert "notes" not in filtered, sorted(filtered)

for key in ("uid", "flight_number", "datetime_utc", "duration"):
    assert descriptor[key] == before[key], key
for key in ("version", "robot", "files", "time_sync", "alerts"):
    assert filtered[key] == original[key], key
assert filtered["stats"]["battery"] == original["stats"]["battery"]
print("ok")
