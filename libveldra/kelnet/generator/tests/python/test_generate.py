"""Running the generator: what it writes, and that an unchanged definition rewrites nothing."""

import os
import subprocess
import sys
import unittest

from support import DefinitionTree, GENERATOR_DIR, minimal

FAMILYGEN = os.path.join(GENERATOR_DIR, "familygen.py")


def run(*args):
    return subprocess.run([sys.executable, "-B", FAMILYGEN] + list(args), check=True,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


class Generate(unittest.TestCase):
    def setUp(self):
        self.tree = DefinitionTree()
        self.tree.add("otherwire", minimal(name="Other", prefix="oth", id=201,
                                            enums=[{"name": "Colour", "items": [{"name": "Red"}]}]))
        self.document = minimal(
            enums=[{"name": "Level", "items": [{"name": "Low"}, {"$reserved": True}, {"name": "High"}]}],
            structs=[{"name": "Thing", "fields": [
                {"name": "colour", "type": "enum", "enum": "Colour", "family": "Other"},
                {"name": "level", "type": "enum", "enum": "Level", "family": "Probe"}]}],
            messages=[{"id": 1, "name": "Thing", "struct": {"family": "Probe", "struct": "Thing"}}])
        self.definition = self.tree.add("probewire", self.document)
        self.out = os.path.join(self.tree.root, "out")

    def tearDown(self):
        self.tree.close()

    def generate(self):
        run("generate", "--definition", self.definition, "--search-dir", self.tree.root, "--output-dir", self.out)

    def test_one_header_and_source_per_class(self):
        self.generate()
        self.assertEqual(sorted(os.listdir(self.out)),
                         ["Level.cpp", "Level.h", "ProbeFamily.cpp", "ProbeFamily.h", "Thing.cpp", "Thing.h"])
        with open(os.path.join(self.out, "Thing.h"), encoding="utf-8") as handle:
            header = handle.read()
        self.assertIn("#include <otherwire/Colour.h>", header)
        self.assertIn("oth::Colour colour() const", header)
        with open(os.path.join(self.out, "Level.h"), encoding="utf-8") as handle:
            enum = handle.read()
        # The reserved position keeps its value and gets no enumerator.
        self.assertIn("Low = 0,\n        High = 2,\n    };\n    static constexpr int Count = 3;", enum)

    def test_a_record_holding_the_same_named_record_of_another_family_includes_its_header(self):
        self.document["structs"].append({"name": "Holder", "fields": [
            {"name": "inner", "type": "struct", "struct": "Thing", "family": "Other"},
            {"name": "own", "type": "vector", "maxSize": 2, "field": {"type": "struct", "struct": "Thing"}}]})
        self.document["structs"][0]["fields"].append(
            {"name": "other", "type": "struct", "struct": "Thing", "family": "Other"})
        self.tree.add("probewire", self.document)
        self.generate()
        with open(os.path.join(self.out, "Thing.h"), encoding="utf-8") as handle:
            header = handle.read()
        self.assertIn("#include <otherwire/Thing.h>", header)
        self.assertIn("const oth::Thing& other() const", header)
        self.assertNotIn("#include <probewire/Thing.h>", header)
        with open(os.path.join(self.out, "Holder.h"), encoding="utf-8") as handle:
            holder = handle.read()
        self.assertIn("#include <otherwire/Thing.h>\n#include <probewire/Thing.h>", holder)

    def test_sources_compile_together_in_one_unit(self):
        # Nothing at namespace scope that two sources of the library could both define:
        # a record's family constants are private members of its class.
        self.generate()
        for name in os.listdir(self.out):
            with open(os.path.join(self.out, name), encoding="utf-8") as handle:
                text = handle.read()
            if name.endswith(".cpp") and name != "ProbeFamily.cpp":
                self.assertNotIn("namespace {", text, name)
        with open(os.path.join(self.out, "Thing.h"), encoding="utf-8") as handle:
            header = handle.read()
        self.assertIn("private:\n    // The family whose version gate applies to this record, wherever the record "
                      "travels.\n    static constexpr int OwnFamilyId = 200;\n"
                      "    static constexpr int OwnFamilyVersion = 1;", header)

    def test_an_unchanged_definition_rewrites_no_file(self):
        self.generate()
        stamps = {name: os.stat(os.path.join(self.out, name)).st_mtime_ns for name in os.listdir(self.out)}
        for name in stamps:
            os.utime(os.path.join(self.out, name), ns=(1, 1))
        self.generate()
        for name in stamps:
            self.assertEqual(os.stat(os.path.join(self.out, name)).st_mtime_ns, 1, name)

    def test_files_of_removed_classes_are_removed(self):
        self.generate()
        with open(os.path.join(self.out, "Unrelated.h"), "w", encoding="utf-8") as handle:
            handle.write("// written by hand\n")
        self.document["enums"] = []
        self.document["structs"][0]["fields"].pop()
        self.tree.add("probewire", self.document)
        self.generate()
        self.assertEqual(sorted(os.listdir(self.out)),
                         ["ProbeFamily.cpp", "ProbeFamily.h", "Thing.cpp", "Thing.h", "Unrelated.h"])

    def test_info_names_classes_links_and_referenced_definitions(self):
        info = os.path.join(self.tree.root, "info.cmake")
        run("info", "--definition", self.definition, "--search-dir", self.tree.root, "--cmake", info)
        with open(info, encoding="utf-8") as handle:
            text = handle.read()
        self.assertIn("set(VELDRA_FAMILY_CLASSES [==[Level;Thing;ProbeFamily]==])", text)
        self.assertIn("set(VELDRA_FAMILY_LINKS [==[otherwire]==])", text)
        self.assertIn("set(VELDRA_FAMILY_REFERENCED_DEFINITIONS [==[%s]==])"
                      % os.path.join(self.tree.root, "otherwire", "Other.json"), text)


if __name__ == "__main__":
    unittest.main()
