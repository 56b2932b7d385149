#pragma once

#include <viewer/viewer_export.h>

#include <QColor>
#include <QMatrix4x4>
#include <QSize>
#include <QVector3D>

#include <array>
#include <memory>
#include <vector>

class QOpenGLShaderProgram;

namespace korv {

/// One point of a cloud as the scene keeps it and the renderers draw it: its
/// position and its colour (8 bits a channel, red first, alpha last) side by
/// side, 16 bytes.
struct CloudPoint
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    std::array<quint8, 4> rgba{{0, 0, 0, 255}};
};
static_assert(sizeof(CloudPoint) == 16, "a cloud point is drawn from 16 bytes");

/// What is drawn, built by the scene model whenever the data, the cut-offs or
/// the display settings change, and shared read-only with the renderers.
/// What moves with the log time (the drone) is not part of it: it travels
/// with each frame.
struct SceneGeometry
{
    struct Cloud
    {
        /// The points after the cut-offs; shared with the scene's copy of the
        /// cloud when every point is shown.
        std::shared_ptr<const std::vector<CloudPoint>> points = std::make_shared<const std::vector<CloudPoint>>();
        float pointSize = 1.0f; ///< world units

        size_t pointCount() const { return points->size(); }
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
/// its own. Lives in the thread of the OpenGL context it was made in. The
/// clouds' points are read where the scene keeps them (see `CloudSource`);
/// the lines' buffer follows the geometry's generation. While the geometry,
/// the camera, the size and the shading stay, the picture of the geometry is
/// kept (colour and depth, where the context can copy framebuffers) and only
/// the markers are drawn over a copy of it (see `setFrameBudget`).
class VIEWER_EXPORT SceneRenderer
{
public:
    static const QColor Background;

    /// Where the clouds' points are read from as they are drawn.
    enum class CloudSource {
        /// The scene's own memory where a buffer object would only copy
        /// them within this process (a software renderer) and the context
        /// lets vertices come from there (no core profile); buffer objects
        /// otherwise.
        Automatic,
        /// Straight from the scene's memory, in every context that allows it.
        SceneMemory,
        /// A buffer object a cloud, filled when its geometry is first drawn.
        BufferObjects,
    };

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
    /// over several frames where the context can keep it: each frame adds
    /// whole shares of every cloud's points (a share holds every n-th block
    /// of a few thousand points from its own, so a picture fills in evenly
    /// while the points are read as they lie), as many as the rate measured
    /// over the frames before lets it draw within the budget, one share at
    /// least and at most twice as many as the frame before; a frame waits
    /// once for its drawing to finish, which measures the rate. A large
    /// cloud so fills in rather than freezing the thread that draws; the
    /// finished picture is the one drawn in one go. The
    /// frame that builds the shaders draws only the background. The first
    /// frame of a picture has `milliseconds`; each further frame of the same
    /// picture twice the one before, up to `mostMilliseconds` when that is
    /// more (where the thread that draws keeps nobody waiting, the fewer
    /// frames a picture takes the sooner it is whole).
    void setFrameBudget(int milliseconds, int mostMilliseconds = 0);
    /// False while the picture drawn over several frames lacks points: the
    /// caller renders again.
    bool complete() const;

    /// Where the clouds' points are read from; `CloudSource::Automatic`
    /// unless set before the first `render`.
    void setCloudSource(CloudSource source);

    /// Whether the current context draws on the processor, in this process's
    /// memory (Mesa's llvmpipe and softpipe, its older software rasterizer).
    static bool drawsOnTheProcessor();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace korv
