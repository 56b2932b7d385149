"""Every fault of a definition is an error naming the file and the place in it."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from support import DefinitionTree, GENERATOR_DIR, minimal
from kelgen import model
from kelgen.emit import Emitter, TEMPLATE_DIR
from kelgen.errors import GeneratorError

ENUMS = [{"name": "Colour", "items": [{"name": "Red"}, {"name": "Green"}]}]


def field(**keys):
    value = {"name": "value", "type": "uint8"}
    value.update(keys)
    return value


def struct(*fields, name="Thing"):
    return {"name": name, "fields": list(fields)}


class DefinitionErrors(unittest.TestCase):
    def setUp(self):
        self.tree = DefinitionTree()

    def tearDown(self):
        self.tree.close()

    def assertError(self, document, path, text, library="probewire", file_name=None, raw_text=None):
        definition = self.tree.add(library, document, file_name, raw_text)
        with self.assertRaises(GeneratorError) as caught:
            family = model.load(definition, [self.tree.root])
            Emitter(family).files()
        error = caught.exception
        self.assertEqual(error.file, os.path.abspath(definition))
        self.assertEqual(error.path, path)
        self.assertIn(text, error.message)
        self.assertTrue(str(error).startswith("%s: %s: " % (os.path.abspath(definition), path) if path
                                              else os.path.abspath(definition)))
        return error

    def test_table_of_faults(self):
        cases = [
            ("unknown type word",
             minimal(structs=[struct(field(type="uint7"))]),
             "structs[0](Thing).fields[0](value).type", 'unknown type word "uint7"'),
            ("dangling enum",
             minimal(structs=[struct(field(type="enum", enum="Missing", family="Probe"))]),
             "structs[0](Thing).fields[0](value).enum", 'the enum "Missing" is not defined by the family "Probe"'),
            ("dangling struct in an element",
             minimal(structs=[struct(field(type="vector", maxSize=3,
                                           field={"type": "struct", "struct": "Nope", "family": "Probe"}))]),
             "structs[0](Thing).fields[0](value).field.struct", 'the struct "Nope" is not defined'),
            ("dangling bitfield",
             minimal(structs=[struct(field(type="bitfield", bitfield="Bits"))]),
             "structs[0](Thing).fields[0](value).bitfield", 'the bitfield "Bits" is not defined'),
            ("dangling family",
             minimal(structs=[struct(field(type="struct", struct="Device", family="Nowhere"))]),
             "structs[0](Thing).fields[0](value).struct", 'no definition of the family "Nowhere"'),
            ("dangling message payload",
             minimal(messages=[{"id": 1, "name": "Go", "struct": {"family": "Probe", "struct": "Other"}}]),
             "messages[0](Go).struct.struct", 'the struct "Other" is not defined'),
            ("duplicate message id",
             minimal(messages=[{"id": 4, "name": "One"}, {"id": 4, "name": "Two"}]),
             "messages[1](Two).id", "message id 4 is used twice (also by messages[0](One))"),
            ("message id 255",
             minimal(messages=[{"id": 255, "name": "Definition"}]),
             "messages[0](Definition).id", "message id 255 is reserved"),
            ("message id 0",
             minimal(messages=[{"id": 0, "name": "Zero"}]),
             "messages[0](Zero).id", '"id" must lie between 1 and 254'),
            ("duplicate message name",
             minimal(messages=[{"id": 1, "name": "SetPWM"}, {"id": 2, "name": "SetPwm"}]),
             "messages[1](SetPwm).name", "message name SetPwm is used twice"),
            ("missing hash",
             {k: v for k, v in minimal().items() if k != "$hash"},
             "", 'the family hash "$hash" is missing'),
            ("bad hash",
             minimal(**{"$hash": 65422}),
             "$hash", '"$hash" must be a hexadecimal text'),
            ("unknown key",
             minimal(structs=[struct(field(maxsize=3))]),
             "structs[0](Thing).fields[0]", 'unknown key "maxsize"'),
            ("unknown generator key",
             minimal(enums=[{"name": "E", "items": [{"name": "A", "$reserve": True}]}]),
             "enums[0](E).items[0]", 'unknown generator key "$reserve"'),
            ("string without maxSize",
             minimal(structs=[struct(field(type="string"))]),
             "structs[0](Thing).fields[0](value)", '"maxSize" is missing'),
            ("array without size",
             minimal(structs=[struct(field(type="array", field={"type": "uint8"}))]),
             "structs[0](Thing).fields[0](value)", '"size" is missing'),
            ("vector of vectors",
             minimal(structs=[struct(field(type="vector", maxSize=2,
                                           field={"type": "vector", "maxSize": 2, "field": {"type": "uint8"}}))]),
             "structs[0](Thing).fields[0](value).field.type", "an element of a vector or array cannot be a vector"),
            ("maxSize on a number",
             minimal(structs=[struct(field(maxSize=4))]),
             "structs[0](Thing).fields[0](value).maxSize", '"maxSize" given for a field of type uint8'),
            ("enum item value out of place",
             minimal(enums=[{"name": "E", "items": [{"name": "A", "value": 0}, {"name": "B", "value": 5}]}]),
             "enums[0](E).items[1].value", 'the item\'s "value" 5 differs from its position 1'),
            ("nameless item that is not reserved",
             minimal(enums=[{"name": "E", "items": [{"name": "A"}, {"value": 1}]}]),
             "enums[0](E).items[1]", 'an enum item (mark a reserved value with "$reserved": true) without a "name"'),
            ("duplicate generated item name",
             minimal(enums=[{"name": "E", "items": [{"name": "OK"}, {"name": "Ok"}]}]),
             "enums[0](E).items[1]", "the item name Ok is used twice"),
            ("item named like the class",
             minimal(enums=[{"name": "Count", "items": [{"name": "A"}]}, {"name": "E", "items": [{"name": "Count"}]}]),
             "enums[1](E).items[0]", "the generated name Count is taken by the generated class itself"),
            ("bitfield too wide",
             minimal(bitfields=[{"name": "Wide", "items": [{"name": "a", "bits": 40}, {"name": "b", "bits": 30}]}]),
             "bitfields[0](Wide).items", "the items take 70 bits"),
            ("bitfield item clashing with flags",
             minimal(bitfields=[{"name": "B", "items": [{"name": "flags"}]}]),
             "bitfields[0](B).items[0]", "the accessor flags clashes with the storage accessor"),
            ("duplicate class name",
             minimal(enums=[{"name": "Thing", "items": [{"name": "A"}]}]),
             "structs[0](Thing)", "the class name Thing is used twice (also by enums[0](Thing))"),
            ("keyword field",
             minimal(structs=[struct(field(name="class"))]),
             "structs[0](Thing).fields[0](class)", "the generated name class is a C++ keyword"),
            ("accessor clash",
             minimal(structs=[struct(field(name="x"), field(name="setX"))]),
             "structs[0](Thing).fields[1](setX)", "the accessor setX clashes with structs[0](Thing).fields[0](x)"),
            ("accessor clash by name form",
             minimal(structs=[struct(field(name="aB"), field(name="a_b"))]),
             "structs[0](Thing).fields[1](a_b)", "the accessor aB clashes with structs[0](Thing).fields[0](aB)"),
            ("enum default naming no item",
             minimal(enums=ENUMS, structs=[struct(field(type="enum", enum="Colour", default="Blue"))]),
             "structs[0](Thing).fields[0](value).default", 'the default "Blue" names no item of the enum Colour'),
            ("integer default out of range",
             minimal(structs=[struct(field(default=256))]),
             "structs[0](Thing).fields[0](value).default", "the default 256 does not fit a uint8"),
            ("fractional integer default",
             minimal(structs=[struct(field(default=1.5))]),
             "structs[0](Thing).fields[0](value).default", "must be a whole number"),
            ("struct holding itself",
             minimal(structs=[struct(field(type="struct", struct="Outer", optional=True), name="Outer")]),
             "structs[0](Outer)", "the struct Outer holds itself (Outer > Outer)"),
            ("struct holding itself through another",
             minimal(structs=[struct(field(type="struct", struct="B"), name="A"),
                              struct(field(type="vector", maxSize=2, field={"type": "struct", "struct": "A"}),
                                     name="B")]),
             "structs[0](A)", "the struct A holds itself (A > B > A)"),
            ("message clashing with the family base",
             minimal(messages=[{"id": 1, "name": "Message"}]),
             "messages[0](Message)", "the generated name messageReceived clashes with a member of "
                                     "kelnetqt::FamilyDispatcher"),
            ("empty struct",
             minimal(structs=[struct()]),
             "structs[0](Thing).fields", "a struct needs at least one field"),
            ("inverted version range",
             minimal(version=3, structs=[struct(field(versionMin=3, versionMax=2))]),
             "structs[0](Thing).fields[0](value).versionMin",
             'the range is empty: "versionMin" 3 is above "versionMax" 2'),
            ("versionMin above the family version",
             minimal(version=2, structs=[struct(field(versionMin=3))]),
             "structs[0](Thing).fields[0](value).versionMin", '"versionMin" 3 is above the family\'s "version" 2'),
            ("versionMax above the family version",
             minimal(version=2, structs=[struct(field(name="other"), field(versionMax=3))]),
             "structs[0](Thing).fields[1](value).versionMax", '"versionMax" 3 is above the family\'s "version" 2'),
            ("bitfield item versionMax above the family version",
             minimal(bitfields=[{"name": "B", "items": [{"name": "a"}, {"name": "b", "versionMax": 2}]}]),
             "bitfields[0](B).items[1].versionMax", '"versionMax" 2 is above the family\'s "version" 1'),
            ("length that is no whole number",
             minimal(**{"$length": "1173"}),
             "$length", '"$length" must be a whole number'),
            ("negative length",
             minimal(**{"$length": -1}),
             "$length", '"$length" must lie between 0 and'),
        ]
        for name, document, path, text in cases:
            with self.subTest(name):
                self.assertError(document, path, text)

    def test_file_faults(self):
        self.assertError(minimal(), "name", "must be named Probe.json", file_name="Other.json")
        self.assertError(None, None, "not a valid JSON document", file_name="Probe.json", raw_text="{ nope")
        self.assertError(None, None, 'the key "id" appears twice', file_name="Probe.json",
                         raw_text='{"id": 1, "id": 2}')

    def test_family_found_twice(self):
        other = minimal(name="Other", prefix="oth")
        self.tree.add("otherwire", other)
        self.tree.add("copywire", other)
        self.assertError(minimal(structs=[struct(field(type="struct", struct="Thing", family="Other"))]),
                         "structs[0](Thing).fields[0](value).struct", 'the family "Other" is defined more than once')

    def test_a_missing_family_lists_each_search_folder_once(self):
        definition = self.tree.add("probewire", minimal(structs=[
            struct(field(type="struct", struct="Device", family="Nowhere"))]))
        with self.assertRaises(GeneratorError) as caught:
            model.load(definition, [self.tree.root, self.tree.root + "/", os.path.join(self.tree.root, "probewire", "..")])
        self.assertIn("in %s)" % self.tree.root, caught.exception.message)
        self.assertEqual(caught.exception.message.count(self.tree.root), 1)

    def test_references_across_families_resolve_by_file_name(self):
        self.tree.add("otherwire", minimal(name="Other", prefix="oth", enums=ENUMS))
        definition = self.tree.add("probewire", minimal(structs=[
            struct(field(type="enum", enum="Colour", family="Other", default="Green"))]))
        family = model.load(definition, [self.tree.root])
        target = family.structs[0].fields[0].ftype.reference.target
        self.assertEqual((target.family.library, target.cls), ("otherwire", "Colour"))


class TemplateErrors(unittest.TestCase):
    def test_unknown_template_variable_names_template_definition_and_path(self):
        tree = DefinitionTree()
        templates = tempfile.mkdtemp()
        try:
            for name in os.listdir(TEMPLATE_DIR):
                shutil.copy(os.path.join(TEMPLATE_DIR, name), templates)
            with open(os.path.join(templates, "record.cpp.in"), "a", encoding="utf-8") as handle:
                handle.write("@@ to_json_bad\n    ${no_such_variable}\n")
            with open(os.path.join(templates, "record.cpp.in"), encoding="utf-8") as handle:
                text = handle.read().replace("@@ to_json_scalar\n", "@@ to_json_scalar\n${typo}\n")
            with open(os.path.join(templates, "record.cpp.in"), "w", encoding="utf-8") as handle:
                handle.write(text)
            definition = tree.add("probewire", minimal())
            family = model.load(definition, [tree.root])
            with self.assertRaises(GeneratorError) as caught:
                Emitter(family, template_dir=templates).files()
            self.assertEqual(caught.exception.file, os.path.abspath(definition))
            self.assertEqual(caught.exception.path, "structs[0](Thing).fields[0](value)")
            self.assertIn("unknown template variable ${typo} in record.cpp.in, block 'to_json_scalar'",
                          caught.exception.message)
        finally:
            shutil.rmtree(templates)
            tree.close()


class CommandLine(unittest.TestCase):
    def setUp(self):
        self.tree = DefinitionTree()
        self.out = os.path.join(self.tree.root, "out")

    def tearDown(self):
        self.tree.close()

    def assertRefused(self, command, document, expected):
        """The command ends with status 1, the error on one line, and writes nothing."""
        definition = self.tree.add("probewire", document)
        option = {"info": "--cmake", "generate": "--output-dir"}[command]
        run = subprocess.run(
            [sys.executable, "-B", os.path.join(GENERATOR_DIR, "familygen.py"), command,
             "--definition", definition, "--search-dir", self.tree.root, option, self.out],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stderr.strip(), "familygen: error: %s: %s" % (os.path.abspath(definition), expected))
        self.assertFalse(os.path.exists(self.out))

    def test_an_error_ends_the_run_with_status_one_and_a_message(self):
        self.assertRefused("generate", minimal(messages=[{"id": 255, "name": "Bad"}]),
                           "messages[0](Bad).id: message id 255 is reserved for family definitions in packet logs")

    def test_info_refuses_what_generate_refuses(self):
        for command in ("info", "generate"):
            with self.subTest(command):
                self.assertRefused(command, minimal(messages=[{"id": 1, "name": "Message"}]),
                                   "messages[0](Message): the generated name messageReceived clashes with a member "
                                   "of kelnetqt::FamilyDispatcher")


if __name__ == "__main__":
    unittest.main()
