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

/// How the points of the clouds are drawn: the view's "Shading" choices, in
/// their order.
enum class PointShading {
    /// Squares of a fixed size in pixels: `PixelsPerPointSize` times the
    /// cloud's point size, one pixel at least.
    Pixels = 0,
    /// Discs facing the camera whose radius is the cloud's point size, in
    /// world units: they grow as the camera comes closer.
    Circle = 1,
    /// Those discs with a dark rim (the outer third of their radius at 30 %
    /// of their colour), which sets each disc off from those behind it.
    Contour = 2,
    /// Those discs at `TransparentOpacity`: the points behind show through.
    /// They hide nothing, so the clouds draw no depth.
    Transparent = 3,
    /// Transparent discs, and over them, opaque and halfway to white, the
    /// points recorded in the `DetectedSeconds` up to the frame's
    /// `detectedUntil` (those the drone's sensor is detecting then).
    Detected = 4,
};
constexpr float PixelsPerPointSize = 2.0f;
constexpr float TransparentOpacity = 0.35f;
constexpr float DetectedSeconds = 1.0f;

/// What colours the points of the clouds: the view's "Color" choices, in
/// their order. Every choice but `Own` colours a point along one hue ramp
/// over the frame's `rampLow` to `rampHigh`: blue (hue 240) at the low end
/// and below, through cyan, green and yellow, to red (hue 0) at the high end
/// and above, at full saturation and value (the ramp by which a LAS file's
/// points without colours take their intensity's); green throughout when
/// the span is empty (the points' values are all one).
enum class PointColoring {
    /// The colour the cloud's file gives each point (a LAS file without
    /// colours: its intensity's, see `LasLoader`).
    Own = 0,
    /// The distance from the camera to the point.
    Distance = 1,
    /// The point's height, its third coordinate.
    Elevation = 2,
    /// The point's intensity as its file gives it.
    Intensity = 3,
    /// The time at which the point was recorded.
    Time = 4,
};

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
        /// The points' intensities, one a point in the order of `points`,
        /// where the colours need them (`PointColoring::Intensity`) and they
        /// differ; otherwise null, every point holding `intensity`.
        std::shared_ptr<const std::vector<float>> intensities;
        float intensity = 0.0f;
        /// The times (seconds) at which the points were recorded, likewise,
        /// where the colours (`PointColoring::Time`) or the shading
        /// (`PointShading::Detected`) need them; otherwise `time`.
        std::shared_ptr<const std::vector<float>> times;
        float time = 0.0f;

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
    PointShading shading = PointShading::Pixels;
    PointColoring coloring = PointColoring::Own;
    /// What the colour ramp spans (see `PointColoring`): metres from the
    /// camera, metres of height, intensities or seconds.
    float rampLow = 0.0f;
    float rampHigh = 0.0f;
    /// The end of the time (seconds) whose points `PointShading::Detected`
    /// highlights.
    float detectedUntil = 0.0f;
    /// Clouds behind every other object (opaque shadings only).
    bool seeThrough = false;
    std::vector<float> markers; ///< the drone, drawn as a fixed-size dot over the geometry

    /// The projection for a viewport of this size.
    QMatrix4x4 projection(const QSize& size) const;
};

/// Draws scene frames into the current OpenGL framebuffer with point
/// programs of its own (`pointProgram`: for the squares and for the discs,
/// in each colouring, those of a colouring built when first drawn) and a
/// plain line program. Lives in the thread of the OpenGL context it was made
/// in. The clouds' points are read where the scene keeps them (see
/// `CloudSource`); the lines' buffer follows the geometry's generation.
/// While the geometry, the camera, the size, the shading and the colours
/// stay, the picture of the geometry is kept (colour and depth, where the
/// context can copy framebuffers) and only the markers and the detected
/// points are drawn over a copy of it (see `setFrameBudget`).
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

    /// A linked point program for the current context that colours the
    /// points as `coloring` says: the squares' of `PointShading::Pixels`, or
    /// the discs' of the other shadings (`discs`). Its attributes:
    /// "vertexPosition" (location 0, three floats), "vertexColor" (location
    /// 2, four normalised bytes), "vertexIntensity" (3) and "vertexTime" (4),
    /// a float each. Null, with a warning, when it does not build.
    static std::unique_ptr<QOpenGLShaderProgram> pointProgram(bool discs, PointColoring coloring);
    /// Sets the uniforms with which a point program (bound) draws the points
    /// of a cloud of this point size as the frame shows them in a viewport
    /// of this size (pixels), colours and shading included.
    static void setPointUniforms(QOpenGLShaderProgram& program, const SceneFrame& frame, const QSize& size,
                                 float pointSize);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace korv
