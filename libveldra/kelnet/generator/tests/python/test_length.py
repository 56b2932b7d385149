"""The "$length" key: the definition-text test also checks the text's length."""

import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

from support import DefinitionTree, GENERATOR_DIR, minimal
from kelgen import model
from kelgen.jsontext import compact_text

JQ = os.environ.get("VELDRA_JQ") or shutil.which("jq")
CHECK = os.path.join(GENERATOR_DIR, "check_definition.py")


@unittest.skipUnless(JQ, "jq is not installed")
class StatedLength(unittest.TestCase):
    def setUp(self):
        self.tree = DefinitionTree()
        self.text_file = os.path.join(self.tree.root, "text")
        # Stands in for a family library's definition printer: prints a given text.
        self.program = os.path.join(self.tree.root, "print_definition")
        with open(self.program, "w", encoding="utf-8") as handle:
            handle.write("#!%s\nimport sys\nsys.stdout.write(open(%r).read())\n" % (sys.executable, self.text_file))
        os.chmod(self.program, os.stat(self.program).st_mode | stat.S_IXUSR)

    def tearDown(self):
        self.tree.close()

    def check(self, document, printed=None):
        definition = self.tree.add("probewire", document)
        with open(self.text_file, "w", encoding="utf-8") as handle:
            handle.write(compact_text(document) if printed is None else printed)
        return subprocess.run([sys.executable, "-B", CHECK, "--jq", JQ, "--program", self.program,
                               "--definition", definition], stdout=subprocess.PIPE, text=True)

    def test_the_stated_length_passes_and_any_other_says_by_how_much_it_is_off(self):
        length = len(compact_text(minimal()))
        self.assertEqual(self.check(minimal(**{"$length": length})).returncode, 0)
        self.assertEqual(self.check(minimal()).returncode, 0)  # no length stated
        for stated, words in ((length + 3, "3 fewer"), (length - 1, "1 more")):
            with self.subTest(stated=stated):
                run = self.check(minimal(**{"$length": stated}))
                self.assertEqual(run.returncode, 1)
                self.assertIn('definition text is %d characters, %s than the stated "$length" %d'
                              % (length, words, stated), run.stdout)

    def test_a_changed_text_still_fails_with_the_right_length(self):
        document = minimal(comment="abc")
        length = len(compact_text(document))
        run = self.check(dict(document, **{"$length": length}), printed=compact_text(minimal(comment="abd")))
        self.assertEqual(run.returncode, 1)
        self.assertIn("differs from jq at byte", run.stdout)

    def test_the_key_never_reaches_the_text(self):
        definition = self.tree.add("probewire", minimal(**{"$length": 99}))
        family = model.Family(definition)
        self.assertEqual(family.length, 99)
        self.assertNotIn("length", family.definition_text())


if __name__ == "__main__":
    unittest.main()
