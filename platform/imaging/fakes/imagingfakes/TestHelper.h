#pragma once

#include <imagingfakes/imagingfakes_export.h>

#include <dronespec/CameraSpec.h>

#include <QImage>

/// Helpers for tests of code that processes camera images.
class IMAGINGFAKES_EXPORT TestHelper
{
public:
    /// The Xacti camera's fisheye model for the image's size: intrinsics
    /// scaled by width / 960, the camera's distortion and resolution factor,
    /// but a lens-to-focal-point distance of 2.0 m (the camera database has
    /// 0.02123 m).
    static korv::CameraSpec cameraSpec(const QImage& image);

    /// True when both images are non-null, of one size and equal pixel by
    /// pixel as ARGB values (whatever their formats). The first difference,
    /// visiting column by column (x, then y within it), is logged as a warning
    /// with x, y and both values in lower-case hexadecimal; a null image or a
    /// size mismatch gives false without a warning.
    static bool imageCompare(const QImage& lhs, const QImage& rhs);
};
