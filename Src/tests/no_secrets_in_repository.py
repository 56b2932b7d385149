#!/usr/bin/env python3
"""Fails when a file of the repository holds what looks like a configuration
secret: an AWS access key id, a crash collector's minidump address, or a long
credential-like text beside a word such as token, secret or password. Test
code and test doubles keep their own made-up values and are not read.

    no_secrets_in_repository.py <source folder>
"""
import os
import re
import subprocess
import sys

SKIPPED_DIRS = {"tests", "fakes", "testing", "node_modules", ".git", "fuzz", "benchmarks"}
BINARY = (".png", ".jpg", ".ttf", ".svg", ".kvn", ".sqlite", ".ico", ".qm")
RULES = [
    ("AWS access key id", re.compile(r"\bAKIA[0-9A-Z]{16}\b")),
    ("crash collector address", re.compile(r"https?://[^\s\"']*/minidump\b")),
    ("credential", re.compile(
        r"(?i)(token|secret|password|apikey|api_key|credential)[^\"'\n]{0,40}[\"']([A-Za-z0-9/+=_-]{20,})[\"']")),
]
SETTING_KEY = re.compile(r"^[a-z][A-Za-z]*(/[<>A-Za-z]+)+$")


def files(root):
    try:
        listed = subprocess.run(["git", "-C", root, "ls-files"], capture_output=True, text=True, check=True)
        names = listed.stdout.splitlines()
    except (OSError, subprocess.CalledProcessError):
        names = []
        for folder, dirs, found in os.walk(root):
            dirs[:] = [d for d in dirs if d not in SKIPPED_DIRS and not d.startswith("build")]
            names += [os.path.relpath(os.path.join(folder, f), root) for f in found]
    for name in names:
        parts = name.split("/")
        if any(p in SKIPPED_DIRS or p.startswith("build") for p in parts[:-1]) or name.endswith(BINARY):
            continue
        yield name


def findings(root):
    for name in files(root):
        try:
            with open(os.path.join(root, name), encoding="utf-8") as handle:
                lines = handle.readlines()
        except (OSError, UnicodeDecodeError):
            continue
        for number, line in enumerate(lines, 1):
            for what, rule in RULES:
                for match in rule.finditer(line):
                    value = match.group(match.lastindex or 0)
                    if what == "credential" and (SETTING_KEY.match(value) or not re.search(r"\d", value)):
                        continue
                    yield "%s:%d: %s: %s" % (name, number, what, line.strip()[:160])


def main():
    found = list(findings(sys.argv[1]))
    for line in found:
        print(line)
    print("%d possible secrets" % len(found))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
