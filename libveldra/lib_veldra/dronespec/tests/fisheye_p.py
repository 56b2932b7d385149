"""Prints the undistorted camera matrix P that OpenCV's Python binding gives
for a fisheye camera.

Arguments: fx fy cx cy k1 k2 k3 k4 width height (width and height whole
pixels). Output: the nine entries of P, row by row, one per line, with 17
significant digits.
"""
import sys

import cv2
import numpy as np


def main(argv):
    if len(argv) != 11:
        sys.stderr.write(__doc__)
        return 2
    fx, fy, cx, cy, k1, k2, k3, k4 = (float(a) for a in argv[1:9])
    size = (int(argv[9]), int(argv[10]))
    K = np.array([[fx, 0.0, cx], [0.0, fy, cy], [0.0, 0.0, 1.0]], dtype=np.float64)
    D = np.array([k1, k2, k3, k4], dtype=np.float64)
    P = cv2.fisheye.estimateNewCameraMatrixForUndistortRectify(
        K, D, size, np.eye(3), balance=0.0, new_size=(0, 0), fov_scale=1.0)
    for value in P.reshape(-1):
        print(repr(float(value)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
