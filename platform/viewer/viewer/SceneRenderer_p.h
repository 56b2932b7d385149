#pragma once

#include <viewer/viewer_export.h>

#include <QColor>
#include <QMatrix4x4>
#include <QSize>
#include <QVector3D>

#include <memory>
#include <vector>

class QOpenGLShaderProgram;

namespace korv {

/// What is drawn, built by the scene model whenever the data, the cut-offs or
/// the display settings change, and shared read-only with the renderers.
/// What moves with the log time (the drone) is not part of it: it travels
/// with each frame.
struct SceneGeometry
{
    struct Cloud
    {
        /// Positions after the cut-offs, three floats a point; shared with
        /// the scene's copy of the cloud when every point is shown.
        std::shared_ptr<const std::vector<float>> xyz = std::make_shared<const std::vector<float>>();
        float pointSize = 1.0f; ///< world units

        size_t pointCount() const { return xyz->size() / 3; }
    };
    struct Line
    {
        std::vector<float> xyz;
        QColor color;
    };

    std::vector<Cloud> clouds;
    std::vector<Line> lines; ///< trajectories, grid and measurements, drawn as line strips
    quint64 generation = 0;
};

/// The camera and settings of one frame.
struct SceneFrame
{
    std::shared_ptr<const SceneGeometry> geometry;
    QMatrix4x4 view;
    bool orthographic = false;
    float fieldOfViewDeg = 45.0f;
    float orthographicHeight = 10.0f; ///< world units spanned by the viewport's height
    float nearPlane = 0.1f;
    float farPlane = 1000.0f;
    bool discs = false; ///< draw the points as discs (surfel shaders) rather than sprites
    bool seeThrough = false; ///< clouds behind every other object
    QVector3D towardCamera{0.0f, 0.0f, 1.0f}; ///< world direction toward the camera (the points' normal)
    std::vector<float> markers; ///< the drone, drawn as a fixed-size dot over the geometry

    /// The projection for a viewport of this size.
    QMatrix4x4 projection(const QSize& size) const;
};

/// Draws scene frames into the current OpenGL framebuffer with the point
/// shaders the `Viewer` module carries (":/viewer/data/pointcloud.*" for
/// sprites, ":/viewer/data/surfel.*" for discs) and a plain line program of
/// its own. Lives in the thread of the OpenGL context it was made in; the
/// vertex buffers follow the geometry's generation. While the geometry, the
/// camera, the size and the shading stay, the picture of the geometry is kept
/// (colour and depth, where the context can copy framebuffers) and only the
/// markers are drawn over a copy of it (see `setFrameBudget`).
class VIEWER_EXPORT SceneRenderer
{
public:
    static const QColor Background;

    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Clears the viewport (size in pixels) and draws the frame. A context
    /// must be current; the shaders are built on first use (false, with a
    /// warning, when they cannot be).
    bool render(const SceneFrame& frame, const QSize& size);

    /// How long one `render` may spend drawing the clouds, in milliseconds;
    /// 0 (the default) draws every point in every frame. With a budget, a
    /// new picture of the geometry (a new camera, size or geometry) is drawn
    /// over several frames where the context can keep it: each frame adds an
    /// even share of every cloud's points (every n-th point, the next
    /// offset), sent to the GPU as it is first drawn, so a large cloud fills
    /// in rather than freezing the thread that draws; the finished picture is
    /// the one drawn in one go. The frame that builds the shaders draws only
    /// the background.
    void setFrameBudget(int milliseconds);
    /// False while the picture drawn over several frames lacks points: the
    /// caller renders again.
    bool complete() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace korv
