#!/usr/bin/env python3
"""Checks the PCD reader and the voxel filter against the Point Cloud Library's tools.

1. A cloud written as PCD by PCL (binary PLY -> pcl_ply2pcd -> pcl_convert_pcd_ascii_binary,
   ASCII at full float precision, the colour in a float field) reads back with the same
   positions, bit for bit, and the colours packed in the float bit patterns.
2. The ASCII PCD that pcl_ply2pcd writes from byte colours (field "rgb" of type U, an
   integer) reads back with the same positions and colours.
3. On clouds whose points lie well inside their voxels, filterSpatially keeps as many points
   as pcl_voxel_grid makes voxels.

Usage: pcl_interop.py <scenedata_pcltool> <work folder>
"""
import os
import random
import struct
import subprocess
import sys

TOOL, WORK = sys.argv[1], sys.argv[2]
os.makedirs(WORK, exist_ok=True)
failures = []


def path(name):
    return os.path.join(WORK, name)


def run(*args):
    result = subprocess.run(args, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("%s failed (%d):\n%s%s" % (" ".join(args), result.returncode, result.stdout, result.stderr))
    return result.stdout


def f32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def float_from_bits(bits):
    return struct.unpack("<f", struct.pack("<I", bits))[0]


def check(condition, text):
    if not condition:
        failures.append(text)


def read_ours(pcd):
    points = []
    for line in run(TOOL, "read", pcd).splitlines():
        x, y, z, r, g, b = line.split()
        points.append((f32(float(x)), f32(float(y)), f32(float(z)), int(r), int(g), int(b)))
    return points


def check_points(label, ours, expected):
    """The points read are those written, in order; reports the first that differs."""
    check(len(ours) == len(expected), "%s: %d points read, %d written" % (label, len(ours), len(expected)))
    for i, (got, want) in enumerate(zip(ours, expected)):
        if got != want:
            check(False, "%s: point %d read as %r, written as %r" % (label, i, got, want))
            break


def write_binary_ply(name, rows, fourth):
    with open(path(name), "wb") as ply:
        ply.write(("ply\nformat binary_little_endian 1.0\nelement vertex %d\n"
                   "property float x\nproperty float y\nproperty float z\n%s"
                   "end_header\n" % (len(rows), fourth)).encode())
        for row in rows:
            ply.write(row)


rng = random.Random(20240611)

# 1. Full-precision ASCII PCD written by PCL, colour in a float field.
count = 500
expected = []
rows = []
for _ in range(count):
    x, y, z = (f32(rng.uniform(-400.0, 400.0)) for _ in range(3))
    rgb = rng.randrange(0, 1 << 24)
    expected.append((x, y, z, rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF))
    rows.append(struct.pack("<fff", x, y, z) + struct.pack("<I", rgb))
write_binary_ply("colours.ply", rows, "property float intensity\n")
run("pcl_ply2pcd", path("colours.ply"), path("colours_binary.pcd"))
run("pcl_convert_pcd_ascii_binary", path("colours_binary.pcd"), path("colours_ascii.pcd"), "0", "9")
check_points("full precision", read_ours(path("colours_ascii.pcd")), expected)

# 2. The ASCII PCD pcl_ply2pcd writes from a PLY of byte colours (8 digits, field "rgb" of
#    type U written as an integer): the same positions and colours, pure ones among them.
expected = []
rows = []
for i in range(count):
    # Multiples of 1/64 below 100 print exactly with 8 significant digits.
    x, y, z = (rng.randrange(-6399, 6400) / 64.0 for _ in range(3))
    colour = tuple(rng.randrange(256) for _ in range(3))
    pure = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255), (0, 0, 0)]
    colour = pure[i] if i < len(pure) else colour
    expected.append((x, y, z) + colour)
    rows.append(struct.pack("<fffBBB", x, y, z, *colour))
write_binary_ply("rgb.ply", rows, "property uchar red\nproperty uchar green\nproperty uchar blue\n")
run("pcl_ply2pcd", "-format", "0", path("rgb.ply"), path("rgb_ascii.pcd"))
with open(path("rgb_ascii.pcd")) as pcd:
    header = pcd.read().split("DATA", 1)[0]
check("FIELDS x y z rgb\n" in header and "TYPE F F F U\n" in header,
      "pcl_ply2pcd no longer writes rgb of type U; the header was:\n" + header)
check_points("rgb of type U", read_ours(path("rgb_ascii.pcd")), expected)


# 3. Voxel counts against pcl_voxel_grid.
def pcl_voxel_count(source, leaf):
    out = path("voxels_out.pcd")
    run("pcl_voxel_grid", source, out, "-leaf", "%r,%r,%r" % (leaf, leaf, leaf))
    with open(out, "rb") as pcd:
        for line in pcd:
            if line.startswith(b"POINTS"):
                return int(line.split()[1])
            if line.startswith(b"DATA"):
                break
    sys.exit("no POINTS line in the output of pcl_voxel_grid")


for exponent, span, voxels in ((7, 60, 4000), (5, 200, 20000), (10, 12, 600)):
    edge = (1 << exponent) / 1000.0
    chosen = set()
    while len(chosen) < voxels:
        chosen.add(tuple(rng.randrange(-span, span) for _ in range(3)))
    lines = []
    for voxel in chosen:
        for _ in range(rng.randrange(1, 5)):
            # Within 30 % of the edge around the centre: far from every boundary.
            lines.append(" ".join("%.9g" % f32((v + 0.5 + rng.uniform(-0.3, 0.3)) * edge) for v in voxel) + " 0")
    rng.shuffle(lines)
    name = path("grid_e%d.pcd" % exponent)
    with open(name, "w") as pcd:
        pcd.write("VERSION 0.7\nFIELDS x y z rgb\nSIZE 4 4 4 4\nTYPE F F F F\nCOUNT 1 1 1 1\n"
                  "WIDTH %d\nHEIGHT 1\nVIEWPOINT 0 0 0 1 0 0 0\nPOINTS %d\nDATA ascii\n" % (len(lines), len(lines)))
        pcd.write("\n".join(lines) + "\n")
    ours = int(run(TOOL, "voxels", name, str(exponent)))
    theirs = pcl_voxel_count(name, edge)
    print("exponent %d: %d points in %d voxels; filterSpatially keeps %d, pcl_voxel_grid makes %d"
          % (exponent, len(lines), voxels, ours, theirs))
    check(ours == theirs == voxels, "exponent %d: ours %d, PCL %d, expected %d" % (exponent, ours, theirs, voxels))

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
