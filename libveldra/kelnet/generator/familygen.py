#!/usr/bin/env python3
"""The message-family generator.

    familygen.py generate --definition Family.json --output-dir DIR [--search-dir DIR]...
        writes one .h and one .cpp per generated class into DIR; a file whose
        text is unchanged is left untouched, so nothing that includes it is rebuilt.
    familygen.py info --definition Family.json --cmake FILE [--search-dir DIR]...
        writes a CMake script that sets what the build needs to know: the
        generated classes, the libraries of the families the fields refer to,
        and the definition files the generated code depends on.
    familygen.py text --definition Family.json
        prints the definition text (compact JSON, generator keys removed).

Errors name the definition file and the place in it, and end the run with status 1.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from kelgen import model  # noqa: E402
from kelgen.emit import Emitter  # noqa: E402
from kelgen.errors import GeneratorError  # noqa: E402

GENERATED_MARK = "// Generated from "


def write_if_changed(path, text):
    data = text.encode("ascii", errors="strict") if text.isascii() else text.encode("utf-8")
    try:
        with open(path, "rb") as handle:
            if handle.read() == data:
                return False
    except OSError:
        pass
    temporary = path + ".tmp"
    with open(temporary, "wb") as handle:
        handle.write(data)
    os.replace(temporary, path)
    return True


def remove_stale(directory, keep):
    """Removes generated files of classes the definition no longer has."""
    for name in os.listdir(directory):
        if name in keep or not name.endswith((".h", ".cpp")):
            continue
        path = os.path.join(directory, name)
        try:
            with open(path, encoding="utf-8", errors="replace") as handle:
                first = handle.readline()
        except OSError:
            continue
        if first.startswith(GENERATED_MARK):
            os.remove(path)


def cmake_list(values):
    return ";".join(v.replace(";", "\\;") for v in values)


def command_generate(args):
    family = model.load(args.definition, args.search_dir)
    files = Emitter(family).files()
    os.makedirs(args.output_dir, exist_ok=True)
    for name, text in sorted(files.items()):
        write_if_changed(os.path.join(args.output_dir, name), text + "\n")
    remove_stale(args.output_dir, set(files))


def command_info(args):
    family = model.load(args.definition, args.search_dir)
    emitter = Emitter(family)
    libraries = []
    definitions = []
    for reference in family.references():
        other = reference.target.family
        if other is family:
            continue
        if other.library not in libraries:
            libraries.append(other.library)
        if other.path not in definitions:
            definitions.append(other.path)
    lines = [
        "# Written by familygen.py info; read by veldra_add_family.",
        "set(VELDRA_FAMILY_NAME [==[%s]==])" % family.name,
        "set(VELDRA_FAMILY_CLASS [==[%s]==])" % family.cls,
        "set(VELDRA_FAMILY_NAMESPACE [==[%s]==])" % family.prefix,
        "set(VELDRA_FAMILY_CLASSES [==[%s]==])" % cmake_list(emitter.class_names()),
        "set(VELDRA_FAMILY_LINKS [==[%s]==])" % cmake_list(libraries),
        "set(VELDRA_FAMILY_REFERENCED_DEFINITIONS [==[%s]==])" % cmake_list(definitions),
        "",
    ]
    write_if_changed(args.cmake, "\n".join(lines))


def command_text(args):
    family = model.Family(args.definition)
    sys.stdout.write(family.definition_text())


def main(argv=None):
    parser = argparse.ArgumentParser(description="Generates a message-family library from its definition.")
    sub = parser.add_subparsers(dest="command", required=True)
    for name in ("generate", "info", "text"):
        command = sub.add_parser(name)
        command.add_argument("--definition", required=True)
        if name != "text":
            command.add_argument("--search-dir", action="append", default=[])
        if name == "generate":
            command.add_argument("--output-dir", required=True)
        if name == "info":
            command.add_argument("--cmake", required=True)
    args = parser.parse_args(argv)
    try:
        {"generate": command_generate, "info": command_info, "text": command_text}[args.command](args)
    except GeneratorError as error:
        sys.stderr.write("familygen: error: %s\n" % error)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
