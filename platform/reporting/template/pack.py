"""Packs the report template's parts (a folder) into a .docx package."""
import os
import sys
import zipfile

PARTS = ["[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/_rels/document.xml.rels"]


def main(folder, target):
    temporary = target + ".part"
    with zipfile.ZipFile(temporary, "w", zipfile.ZIP_DEFLATED) as package:
        for part in PARTS:
            # A fixed time keeps the package the same from one build to the next.
            info = zipfile.ZipInfo(part, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(folder, part), "rb") as source:
                package.writestr(info, source.read())
    os.replace(temporary, target)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
