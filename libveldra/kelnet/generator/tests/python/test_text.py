"""The definition text: exactly what jq -cSa prints, without the generator's keys."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

import support  # noqa: F401
from kelgen.jsontext import compact_text, format_number

JQ = os.environ.get("VELDRA_JQ") or shutil.which("jq")
JQ_FILTER = 'walk(if type == "object" then with_entries(select(.key | startswith("$") | not)) else . end)'

TRICKY = {
    "$hash": "0xABCD",
    "name": "Tricky",
    "comment": "Température \"quoted\" \\ tab\t newline\n del\u007f ctrl\u001f slash/ astral \U0001F600",
    "numbers": [0, -0.0, 1.0, 0.5, 0.1, 1e-5, 0.0001, 2.5e-07, 1e15, 1e16, 1.5e16, 123456789012, 65535,
                4294967295, 18446744073709551615, -9223372036854775808, 1e21, 3.14159265358979, 1.7976931348623157e308,
                5e-324, 1234567.125, 100, -1.25],
    "nested": [{"$reserved": True, "value": 56}, {"b": 1, "B": 2, "_": 3, "a": {"$deep": {"x": 1}, "z": None}}],
    "booleans": [True, False],
    "empty": {},
    "list": [],
}


def jq_text(document):
    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False, encoding="utf-8") as handle:
        json.dump(document, handle, ensure_ascii=False)
        path = handle.name
    try:
        out = subprocess.run([JQ, "-cSa", JQ_FILTER, path], check=True, stdout=subprocess.PIPE).stdout
    finally:
        os.remove(path)
    return out.decode("ascii").rstrip("\n")


class DefinitionText(unittest.TestCase):
    def test_generator_keys_never_reach_the_text(self):
        text = compact_text(TRICKY)
        self.assertNotIn("$", text)
        self.assertIn('[{"value":56},', text)
        self.assertTrue(text.isascii())

    def test_keys_sorted_by_character_code_and_integers_plain(self):
        self.assertEqual(compact_text({"b": 1, "B": 2.0, "_": [1.5, 10], "a": {"z": None, "y": "é"}}),
                         '{"B":2,"_":[1.5,10],"a":{"y":"\\u00e9","z":null},"b":1}')

    def test_numbers_as_jq_prints_them(self):
        cases = [(0, "0"), (-0.0, "-0"), (1.0, "1"), (0.1, "0.1"), (1e-5, "1e-05"), (0.0001, "0.0001"),
                 (2.5e-07, "2.5e-07"), (1e15, "1000000000000000"), (1e16, "1e+16"), (1.5e16, "15000000000000000"),
                 (1e21, "1e+21"), (4294967295, "4294967295"), (18446744073709551615, "18446744073709552000"),
                 (1234567.125, "1234567.125")]
        for number, text in cases:
            with self.subTest(number=number):
                self.assertEqual(format_number(number), text)

    @unittest.skipUnless(JQ, "jq is not installed")
    def test_equals_jq_for_a_tricky_document(self):
        self.assertEqual(compact_text(TRICKY), jq_text(TRICKY))


if __name__ == "__main__":
    unittest.main()
