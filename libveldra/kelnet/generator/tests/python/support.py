"""Shared by the generator's unit tests: the import path and throw-away definitions."""

import json
import os
import sys
import tempfile

GENERATOR_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
if GENERATOR_DIR not in sys.path:
    sys.path.insert(0, GENERATOR_DIR)
sys.dont_write_bytecode = True


def minimal(**overrides):
    """A valid definition of the family "Probe", changed by the given top-level keys."""
    document = {
        "$hash": "0x0102",
        "name": "Probe",
        "prefix": "prb",
        "id": 200,
        "version": 1,
        "structs": [{"name": "Thing", "fields": [{"name": "value", "type": "uint8"}]}],
    }
    document.update(overrides)
    return document


class DefinitionTree:
    """A temporary search directory holding <library>/<Name>.json files."""

    def __init__(self):
        self._directory = tempfile.TemporaryDirectory()
        self.root = self._directory.name

    def add(self, library, document, file_name=None, raw_text=None):
        directory = os.path.join(self.root, library)
        os.makedirs(directory, exist_ok=True)
        name = file_name or (document["name"] + ".json")
        path = os.path.join(directory, name)
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(raw_text if raw_text is not None else json.dumps(document, indent=2))
        return path

    def close(self):
        self._directory.cleanup()
