"""Reads a report back as JSON on standard output.

read_back.py docx <file>: {"paragraphs": [texts], "pictures": n, "widths": [EMU]}
read_back.py csv <file>:  {"header": [...], "rows": [[float or null, ...]]}
"""
import csv
import json
import sys


def read_docx(path):
    import docx
    document = docx.Document(path)
    shapes = document.inline_shapes
    return {"paragraphs": [p.text for p in document.paragraphs],
            "pictures": len(shapes),
            "widths": [int(s.width) for s in shapes]}


def read_csv(path):
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    return {"header": rows[0],
            "rows": [[float(v) if v != "" else None for v in row] for row in rows[1:]]}


if __name__ == "__main__":
    kind, path = sys.argv[1], sys.argv[2]
    print(json.dumps(read_docx(path) if kind == "docx" else read_csv(path)))
