"""Template files of the emitted code.

A template file holds named blocks. A line "@@ name" starts the block "name",
which runs to the next such line or the end of the file; lines starting with
"@@#" are comments. In a block, "${variable}" is replaced by the variable's
text. A variable the generator does not give is an error, never an empty text.
"""

import os
import re

from .errors import GeneratorError

_VARIABLE = re.compile(r"\$\{([^}]*)\}")
_NAME = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")


class TemplateSet:
    def __init__(self, directory):
        self.directory = directory
        self._files = {}

    def _blocks(self, file_name):
        if file_name not in self._files:
            path = os.path.join(self.directory, file_name)
            try:
                with open(path, encoding="utf-8") as handle:
                    lines = handle.read().split("\n")
            except OSError as error:
                raise GeneratorError("cannot read template: %s" % error.strerror, path)
            blocks = {}
            current = None
            for number, line in enumerate(lines, 1):
                if line.startswith("@@#"):
                    continue
                if line.startswith("@@"):
                    current = line[2:].strip()
                    if not _NAME.match(current):
                        raise GeneratorError("line %d: bad block name '%s'" % (number, current), path)
                    if current in blocks:
                        raise GeneratorError("line %d: block '%s' defined twice" % (number, current), path)
                    blocks[current] = []
                elif current is not None:
                    blocks[current].append(line)
                elif line.strip():
                    raise GeneratorError("line %d: text outside any block" % number, path)
            # Blank lines at the end of a block only separate it from the next one.
            self._files[file_name] = {name: "\n".join(body).rstrip("\n") for name, body in blocks.items()}
        return self._files[file_name]

    def render(self, file_name, block, variables, definition=None, path=None):
        """The block with every variable replaced.

        definition and path name the definition file and the place in it that
        is being generated, so that a template error says what was generated.
        """
        blocks = self._blocks(file_name)
        if block not in blocks:
            raise GeneratorError("template %s has no block '%s'" % (file_name, block), definition, path)
        text = blocks[block]

        def replace(match):
            name = match.group(1)
            if not _NAME.match(name) or name not in variables:
                raise GeneratorError(
                    "unknown template variable ${%s} in %s, block '%s'" % (name, file_name, block),
                    definition, path)
            value = variables[name]
            if not isinstance(value, str):
                raise GeneratorError(
                    "template variable ${%s} in %s, block '%s' is not text" % (name, file_name, block),
                    definition, path)
            return value

        return _VARIABLE.sub(replace, text)
