#!/usr/bin/env python3
"""Reads the two Pix4D processing templates with Python's XML parser and
compares them, element by element and in file order, with the settings they
must hold. Usage: check_templates.py FAST_TEMPLATE ROBUST_TEMPLATE.
Prints every difference and exits 1 when there is one."""

import sys
import xml.etree.ElementTree as ET

# A setting is (name, value) or (name, fast value, robust value); a value of
# None is an element without text. GROUP is an element holding one empty
# <group name=""/>.
GROUP = object()

SECTIONS = [
    ("information", [
        ("info", "Fast processing", "Slow processingHigh quality results"),
        ("version", "4.5.6"),
        ("p4dVersion", "22"),
    ]),
    ("initial", [
        ("runStep", "true"),
        ("keypointsImageScale", "Rapid", "Custom"),
        ("imageScale", "0.25", "0.5"),
        ("generateOrthoInReport", "false"),
        ("matchStrategy", "Custom"),
        ("matchTimeNbNeighbours", "6", "8"),
        ("matchUseTriangulation", "false"),
        ("matchRelativeDistanceImages", "0"),
        ("matchMtpMaxImagePair", "0"),
        ("matchImageSimilarityMaxPairs", "10", "20"),
        ("matchTimeMultiCamera", "0"),
        ("geometricallyVerifiedMatching", "true"),
        ("keypointSelectionMethod", "Automatic"),
        ("numberOfKeypoints", "10000"),
        ("calibrationMethod", "Standard"),
        ("optimizerType", "Ceres"),
        ("internalParamOptimization", "All"),
        ("externalParamOptimization", "All"),
        ("leverarmParamOptimization", "None"),
        ("rematchStrategy", "Auto"),
        ("rematch", "true"),
        ("rematchOverlap", "0.3000000119"),
        ("automaticSkyMasking", "true"),
        ("exportCameraParamsAATBBA", "false"),
        ("exportUndistortedImages", "false"),
    ]),
    ("dense", [
        ("runStep", "true"),
        ("pclImageDownscaleFactor", "1", "0"),
        ("pclImageMultiscale", "true"),
        ("pclDensity", "Optimal"),
        ("pclMinNoMatches", "6"),
        ("pclExportLAS", "false"),
        ("pclExportLAZ", "false"),
        ("pclExportPLY", "false"),
        ("pclExportXYZ", "false"),
        ("pclExportXYZDelim", "Space"),
        ("pclExportMergeTiles", "false"),
        ("pclWindowSize", "9"),
        ("pclImageGroups", GROUP),
        ("pclUseProcessingArea", "true"),
        ("pclUseAnnotations", "true"),
        ("pclLimitDepthAutomatically", "true"),
        ("pclClassify", "false"),
        ("pclUniformityThreshold", "3.5"),
        ("pclRegularizedMultiscale", "false"),
    ]),
    ("mesh", [
        ("meshGenerate3dTexturedMesh", "true"),
        ("meshResolution", "Medium"),
        ("meshMaxOctreeDepth", "12"),
        ("meshTextureSize", "8192"),
        ("meshDecimationCriteria", "Quantitative"),
        ("meshMaxTriangles", "1000000"),
        ("meshDecimationStrategy", "Sensitive"),
        ("meshTextureColorBalancing", "false"),
        ("meshExportPLY", "false"),
        ("meshExportFBX", "false"),
        ("meshExportDXF", "false"),
        ("meshExportOBJ", "false"),
        ("meshExportTiledOBJ", "false"),
        ("meshExportPDF3D", "false"),
        ("meshExportPDF3DLogoPath", None),
        ("meshGeometryImageGroups", GROUP),
        ("meshTextureImageGroups", GROUP),
        ("meshSampleDensityDivider", "1"),
        ("lodExportOSGB", "false"),
        ("lodExportSLPK", "false"),
        ("lodLevelCount", "4"),
        ("lodTextureQuality", "0"),
    ]),
    ("ortho", [
        ("runStep", "false"),
        ("orthoResolution", "-1"),
        ("dsmFilterUseNoiseFilter", "true"),
        ("dsmFilterUseSmoothing", "true"),
        ("dsmFilterSmoothingType", "Sharp"),
        ("dsmTIFF", "true"),
        ("dsmMethod", "InverseDistanceWeighting"),
        ("dsmTIFFMergeTiles", "false"),
        ("mosaicTIFF", "true"),
        ("mosaicTIFFMergeTiles", "true"),
        ("mosaicTIFFNoTransparency", "false"),
        ("mosaicKML", "false"),
        ("gridDsmXYZ", "false"),
        ("gridDsmXYZDelim", "Space"),
        ("gridDsmLAS", "false"),
        ("gridDsmLAZ", "false"),
        ("gridDsmGridSpacing", "100"),
        ("dtmTIFF", "false"),
        ("dtmTIFFMergeTiles", "true"),
        ("dtmResolution", "-5"),
        ("contourSHP", "false"),
        ("contourPDF", "false"),
        ("contourDXF", "false"),
        ("contourBase", "0"),
        ("contourElevationInterval", "10"),
        ("contourResolution", "100"),
        ("contourMinLineSize", "20"),
    ]),
    ("index", [
        ("radiometry", "RADIOMETRY"),
        ("indexResolution", "-1"),
        ("indexDownsamplingMethod", "Gauss"),
        ("indexReflectance", "false"),
        ("indexReflectanceMergeTiles", "false"),
        ("indices", None),
        ("indexExportPointSHP", "false"),
        ("indexExportPointSHPGridSize", "200"),
        ("indexExportPolygonSHP", "false"),
        ("indexExportPolygonSHPGridSize", "400"),
    ]),
]


def text(element):
    """The element's own text without the indentation around it; None when empty."""
    value = (element.text or "").strip()
    return value or None


def check_leaf(where, element, expected, problems):
    if len(element):
        problems.append(f"{where}: has child elements, expected the value {expected!r}")
    if element.attrib:
        problems.append(f"{where}: has attributes {element.attrib}")
    if text(element) != expected:
        problems.append(f"{where}: {text(element)!r}, expected {expected!r}")


def check_group(where, element, problems):
    children = list(element)
    if text(element) is not None or element.attrib:
        problems.append(f"{where}: holds text or attributes besides its group")
    if len(children) != 1 or children[0].tag != "group" or children[0].attrib != {"name": ""} \
            or len(children[0]) or text(children[0]) is not None:
        problems.append(f"{where}: expected exactly one empty <group name=\"\"/>")


def check_radiometry(where, element, problems):
    cameras = list(element)
    if text(element) is not None or element.attrib or len(cameras) != 1 \
            or cameras[0].tag != "camera" or cameras[0].attrib != {"id": "0"}:
        problems.append(f"{where}: expected exactly one <camera id=\"0\">")
        return
    settings = list(cameras[0])
    if text(cameras[0]) is not None or len(settings) != 1 or settings[0].tag != "radiometricCorrection":
        problems.append(f"{where}/camera: expected exactly one <radiometricCorrection>")
        return
    check_leaf(f"{where}/camera/radiometricCorrection", settings[0], "none", problems)


def check(path, robust):
    problems = []
    with open(path, "rb") as f:
        raw = f.read()
    first_line = raw.split(b"\n", 1)[0].rstrip(b"\r")
    if first_line != b'<?xml version="1.0" encoding="UTF-8"?>':
        problems.append(f"declaration is {first_line!r}")
    raw.decode("utf-8")  # raises on anything that is not UTF-8
    for number, line in enumerate(raw.decode("utf-8").splitlines(), 1):
        indent = line[:len(line) - len(line.lstrip())]
        if indent.strip("\t"):
            problems.append(f"line {number}: indented with something other than tabs")
    if b"<!--" not in raw:
        problems.append("no comment naming the groups")

    root = ET.fromstring(raw)
    if root.tag != "pix4dtmpl" or root.attrib or text(root) is not None:
        problems.append(f"root is <{root.tag}> {root.attrib}")
    sections = list(root)
    names = [s.tag for s in sections]
    if names != [name for name, _ in SECTIONS]:
        problems.append(f"sections are {names}")
    for section, (name, settings) in zip(sections, SECTIONS):
        if section.attrib or text(section) is not None:
            problems.append(f"{name}: holds text or attributes")
        found = [e.tag for e in section]
        wanted = [s[0] for s in settings]
        if found != wanted:
            problems.append(f"{name}: elements are\n  {found}\nexpected\n  {wanted}")
            continue
        for element, setting in zip(section, settings):
            where = f"{name}/{setting[0]}"
            value = setting[2] if robust and len(setting) == 3 else setting[1]
            if value is GROUP:
                check_group(where, element, problems)
            elif value == "RADIOMETRY":
                check_radiometry(where, element, problems)
            else:
                check_leaf(where, element, value, problems)
    return problems


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    failed = False
    for path, robust in ((sys.argv[1], False), (sys.argv[2], True)):
        for problem in check(path, robust):
            print(f"{path}: {problem}")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
