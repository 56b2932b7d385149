#include "SceneRenderer_p.h"

#include "ViewerLog_p.h"

#include <QElapsedTimer>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>
#include <QSurfaceFormat>

#include <algorithm>
#include <cstddef>

namespace korv {

namespace {

constexpr GLenum ProgramPointSize = 0x8642; // GL_PROGRAM_POINT_SIZE
// The point programs' attributes (see `SceneRenderer::pointProgram`).
constexpr int PositionLocation = 0;
constexpr int ColorLocation = 2;
constexpr int IntensityLocation = 3;
constexpr int TimeLocation = 4;
constexpr float MarkerPixels = 12.0f;
// A cloud is drawn in shares of about this many points (n shares), each
// share holding every n-th block of `BlockPoints` points: one share is what a
// frame with a budget adds to a picture at least, and each covers the whole
// cloud while its blocks are read as they lie.
constexpr size_t SharePoints = 32'768;
constexpr size_t BlockPoints = 4'096;
// A frame's time below this is not told apart from it when the rate is
// measured.
constexpr double MinMeasuredMs = 0.05;

// Lines and markers: one colour, sizes in pixels.
const char* const PlainVertex = "#version 130\n"
                                "in vec3 vertexPosition;\n"
                                "uniform mat4 mvp;\n"
                                "uniform float pixelSize;\n"
                                "void main()\n"
                                "{\n"
                                "    gl_Position = mvp * vec4(vertexPosition, 1.0);\n"
                                "    gl_PointSize = pixelSize;\n"
                                "}\n";
const char* const PlainFragment = "#version 130\n"
                                  "uniform vec3 finalColor;\n"
                                  "out vec4 fragColor;\n"
                                  "void main()\n"
                                  "{\n"
                                  "    fragColor = vec4(finalColor, 1.0);\n"
                                  "}\n";

std::unique_ptr<QOpenGLShaderProgram> buildLineProgram()
{
    auto program = std::make_unique<QOpenGLShaderProgram>();
    if (!program->addCacheableShaderFromSourceCode(QOpenGLShader::Vertex, PlainVertex)
        || !program->addCacheableShaderFromSourceCode(QOpenGLShader::Fragment, PlainFragment)) {
        qCWarning(viewerLog) << "Could not compile the line shaders:" << program->log();
        return nullptr;
    }
    program->bindAttributeLocation("vertexPosition", PositionLocation);
    if (!program->link()) {
        qCWarning(viewerLog) << "Could not link the line shaders:" << program->log();
        return nullptr;
    }
    return program;
}

bool transparent(PointShading shading)
{
    return shading == PointShading::Transparent || shading == PointShading::Detected;
}

void setColor(QOpenGLShaderProgram& program, const QColor& color)
{
    program.setUniformValue("finalColor", QVector3D(float(color.redF()), float(color.greenF()), float(color.blueF())));
}

} // namespace

const QColor SceneRenderer::Background = QColor(26, 31, 46);

QMatrix4x4 SceneFrame::projection(const QSize& size) const
{
    const float aspect = size.height() > 0 ? float(size.width()) / float(size.height()) : 1.0f;
    QMatrix4x4 projection;
    if (orthographic) {
        const float halfHeight = orthographicHeight / 2.0f;
        projection.ortho(-halfHeight * aspect, halfHeight * aspect, -halfHeight, halfHeight, nearPlane, farPlane);
    } else {
        projection.perspective(fieldOfViewDeg, aspect, nearPlane, farPlane);
    }
    return projection;
}

struct SceneRenderer::Private : QOpenGLFunctions
{
    /// What the kept picture of the geometry was drawn for.
    struct PictureKey
    {
        const SceneGeometry* geometry = nullptr;
        quint64 generation = 0;
        QMatrix4x4 view;
        QMatrix4x4 projection;
        QSize size;
        PointShading shading = PointShading::Pixels;
        PointColoring coloring = PointColoring::Own;
        float rampLow = 0.0f;
        float rampHigh = 0.0f;
        bool seeThrough = false;

        bool operator==(const PictureKey& other) const
        {
            return geometry == other.geometry && generation == other.generation && view == other.view
                && projection == other.projection && size == other.size && shading == other.shading
                && coloring == other.coloring && rampLow == other.rampLow && rampHigh == other.rampHigh
                && seeThrough == other.seeThrough;
        }
    };
    /// The buffer objects of a cloud: its points, and its intensities and
    /// times where the geometry holds them.
    struct CloudBuffers
    {
        QOpenGLBuffer points{QOpenGLBuffer::VertexBuffer};
        QOpenGLBuffer intensities{QOpenGLBuffer::VertexBuffer};
        QOpenGLBuffer times{QOpenGLBuffer::VertexBuffer};
    };

    bool initialised = false;
    // The point programs, squares and discs, a pair a colouring (index:
    // `PointColoring`); those of the points' own colours are built with the
    // renderer, the others when first drawn (a failure is not tried again).
    struct PointPrograms
    {
        std::unique_ptr<QOpenGLShaderProgram> squares;
        std::unique_ptr<QOpenGLShaderProgram> discs;
        bool built = false;
    };
    std::array<PointPrograms, size_t(PointColoring::Time) + 1> pointPrograms;
    std::unique_ptr<QOpenGLShaderProgram> plain;
    QOpenGLVertexArrayObject vao;
    CloudSource source = CloudSource::Automatic;
    // Whether the clouds are drawn straight from the scene's memory (no
    // buffer object, the default vertex array object).
    bool fromSceneMemory = false;
    // The clouds' buffer objects, one set a cloud, unless drawn from the
    // scene's memory.
    std::vector<std::unique_ptr<CloudBuffers>> cloudBuffers;
    // The least and the greatest time of each block of each cloud that holds
    // times: the blocks `PointShading::Detected` highlights points of.
    std::vector<std::vector<std::pair<float, float>>> blockTimes;
    // The shares the geometry's clouds are drawn in: share k holds every
    // n-th block from block k.
    size_t shares = 1;
    QOpenGLBuffer lineBuffer{QOpenGLBuffer::VertexBuffer};
    std::vector<std::pair<int, int>> lineRanges; // first vertex, count
    QOpenGLBuffer markerBuffer{QOpenGLBuffer::VertexBuffer};
    const SceneGeometry* uploaded = nullptr;
    quint64 uploadedGeneration = 0;
    bool canCopyPictures = false;
    std::unique_ptr<QOpenGLFramebufferObject> picture;
    PictureKey pictureKey;
    int frameBudgetMs = 0;
    int mostBudgetMs = 0;
    // The budget of the frame that adds to the picture in the making.
    int sliceBudgetMs = 0;
    // The picture in the making: shares drawn of them all, in their order.
    size_t sharesDrawn = 0;
    bool pictureComplete = true;
    bool frameComplete = true; // the last frame showed every point
    // Cloud points drawn a millisecond, as the frames with a budget measured
    // them (0: not measured yet): points and milliseconds summed over those
    // frames, each earlier frame weighing half as much as the next. A long
    // frame so outweighs a short one, whose time a loaded machine tells
    // poorly (a frame of one share may pass between two of the processor's
    // turns and promise a rate the next, larger frame never reaches).
    double pointsPerMs = 0.0;
    double measuredPoints = 0.0;
    double measuredMs = 0.0;
    // The shares the last frame added (0 before the first), to the picture in
    // the making or to the one before it: a frame adds at most twice as
    // many. A new camera's picture so starts at the pace the last one ended
    // with, where from one share it took a frame more for each doubling (a
    // million points came in four frames where one bare draw took a third
    // of their time).
    size_t lastShares = 0;

    void initialise()
    {
        initialised = true;
        initializeOpenGLFunctions();
        vao.create();
        programsOf(PointColoring::Own);
        plain = buildLineProgram();
        canCopyPictures = QOpenGLFramebufferObject::hasOpenGLFramebufferBlit();
        // Vertices come from the process's memory only with the default
        // vertex array object, which a core profile does not have.
        const bool sceneMemoryAllowed =
            QOpenGLContext::currentContext()->format().profile() != QSurfaceFormat::CoreProfile;
        fromSceneMemory = sceneMemoryAllowed
            && (source == CloudSource::SceneMemory || (source == CloudSource::Automatic && drawsOnTheProcessor()));
        qCDebug(viewerLog) << "Clouds are drawn from" << (fromSceneMemory ? "the scene's memory" : "buffer objects");
    }

    void upload(const SceneGeometry& geometry)
    {
        if (uploaded == &geometry && uploadedGeneration == geometry.generation)
            return;
        uploaded = &geometry;
        uploadedGeneration = geometry.generation;
        shares = shareCount(geometry);
        cloudBuffers.clear();
        if (!fromSceneMemory) {
            const auto fill = [this](QOpenGLBuffer& buffer, const void* data, size_t bytes) {
                buffer.create();
                buffer.bind();
                glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
            };
            for (const SceneGeometry::Cloud& cloud : geometry.clouds) {
                auto buffers = std::make_unique<CloudBuffers>();
                fill(buffers->points, cloud.points->data(), cloud.pointCount() * sizeof(CloudPoint));
                if (cloud.intensities)
                    fill(buffers->intensities, cloud.intensities->data(), cloud.intensities->size() * sizeof(float));
                if (cloud.times)
                    fill(buffers->times, cloud.times->data(), cloud.times->size() * sizeof(float));
                cloudBuffers.push_back(std::move(buffers));
            }
        }
        blockTimes.clear();
        for (const SceneGeometry::Cloud& cloud : geometry.clouds) {
            std::vector<std::pair<float, float>> ranges;
            if (cloud.times) {
                const std::vector<float>& times = *cloud.times;
                for (size_t from = 0; from < times.size(); from += BlockPoints) {
                    const auto [low, high] = std::minmax_element(
                        times.begin() + std::ptrdiff_t(from),
                        times.begin() + std::ptrdiff_t(std::min(times.size(), from + BlockPoints)));
                    ranges.emplace_back(*low, *high);
                }
            }
            blockTimes.push_back(std::move(ranges));
        }
        std::vector<float> all;
        lineRanges.clear();
        for (const SceneGeometry::Line& line : geometry.lines) {
            lineRanges.emplace_back(int(all.size() / 3), int(line.xyz.size() / 3));
            all.insert(all.end(), line.xyz.begin(), line.xyz.end());
        }
        if (!lineBuffer.isCreated())
            lineBuffer.create();
        lineBuffer.bind();
        lineBuffer.allocate(all.data(), int(all.size() * sizeof(float)));
        lineBuffer.release();
    }

    /// How many shares the geometry's clouds are drawn in: enough for the
    /// largest to give shares of at most `SharePoints` points.
    static size_t shareCount(const SceneGeometry& geometry)
    {
        size_t largest = 0;
        for (const SceneGeometry::Cloud& cloud : geometry.clouds)
            largest = std::max(largest, cloud.pointCount());
        return std::max<size_t>(1, (largest + SharePoints - 1) / SharePoints);
    }

    /// The points of share `index` of a cloud of `points` points.
    size_t sharePoints(size_t points, size_t index) const
    {
        const size_t blocks = (points + BlockPoints - 1) / BlockPoints;
        if (index >= blocks)
            return 0;
        const size_t taken = (blocks - index + shares - 1) / shares;
        // The cloud's last block may be short.
        const bool last = index + (taken - 1) * shares == blocks - 1;
        return taken * BlockPoints - (last ? blocks * BlockPoints - points : 0);
    }

    /// The points of shares `first` to `last` (not included) of every cloud.
    size_t pointsOfShares(const SceneGeometry& geometry, size_t first, size_t last) const
    {
        size_t count = 0;
        for (const SceneGeometry::Cloud& cloud : geometry.clouds) {
            for (size_t index = first; index < last; ++index)
                count += sharePoints(cloud.pointCount(), index);
        }
        return count;
    }

    /// Positions and colours of cloud `cloud`'s points, from its buffer
    /// object or the scene's memory.
    void bindCloud(const SceneGeometry& geometry, size_t cloud)
    {
        const SceneGeometry::Cloud& points = geometry.clouds[cloud];
        quintptr base = 0;
        if (fromSceneMemory) {
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            base = quintptr(points.points->data());
        } else {
            cloudBuffers[cloud]->points.bind();
        }
        const auto at = [&](size_t offset) {
            return reinterpret_cast<const void*>(base + offset);
        };
        constexpr auto stride = GLsizei(sizeof(CloudPoint));
        glEnableVertexAttribArray(PositionLocation);
        glVertexAttribPointer(PositionLocation, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(CloudPoint, x)));
        glEnableVertexAttribArray(ColorLocation);
        glVertexAttribPointer(ColorLocation, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(CloudPoint, rgba)));
        bindValues(IntensityLocation, points.intensities.get(), points.intensity,
                   fromSceneMemory ? nullptr : &cloudBuffers[cloud]->intensities);
        bindValues(TimeLocation, points.times.get(), points.time,
                   fromSceneMemory ? nullptr : &cloudBuffers[cloud]->times);
    }

    /// A float a point at `location`, from `values` (in `buffer` unless read
    /// from the scene's memory), or `constant` for every point.
    void bindValues(int location, const std::vector<float>* values, float constant, QOpenGLBuffer* buffer)
    {
        if (!values) {
            glDisableVertexAttribArray(GLuint(location));
            glVertexAttrib1f(GLuint(location), constant);
            return;
        }
        const void* at = values->data();
        if (buffer) {
            buffer->bind();
            at = nullptr;
        } else {
            glBindBuffer(GL_ARRAY_BUFFER, 0);
        }
        glEnableVertexAttribArray(GLuint(location));
        glVertexAttribPointer(GLuint(location), 1, GL_FLOAT, GL_FALSE, 0, at);
    }

    void unbindClouds()
    {
        for (const int location : {ColorLocation, IntensityLocation, TimeLocation})
            glDisableVertexAttribArray(GLuint(location));
    }

    /// The point programs of a colouring, built on first use.
    const PointPrograms& programsOf(PointColoring coloring)
    {
        PointPrograms& programs = pointPrograms[size_t(coloring)];
        if (!programs.built) {
            programs.built = true;
            programs.squares = pointProgram(false, coloring);
            programs.discs = pointProgram(true, coloring);
        }
        return programs;
    }

    /// The program that draws the frame's shading and colours, bound,
    /// blending as it needs; null when it was not built.
    QOpenGLShaderProgram* bindPointProgram(const SceneFrame& frame)
    {
        const PointPrograms& programs = programsOf(frame.coloring);
        QOpenGLShaderProgram* program =
            (frame.shading == PointShading::Pixels ? programs.squares : programs.discs).get();
        if (!program)
            return nullptr;
        program->bind();
        if (transparent(frame.shading)) {
            glEnable(GL_BLEND);
            // The picture stays opaque.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        }
        return program;
    }

    void releasePointProgram(QOpenGLShaderProgram& program)
    {
        unbindClouds();
        glDisable(GL_BLEND);
        program.release();
    }

    /// Positions from `buffer`, three floats a point.
    void bindPositions(QOpenGLBuffer& buffer)
    {
        buffer.bind();
        glEnableVertexAttribArray(PositionLocation);
        glVertexAttribPointer(PositionLocation, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    }

    /// Shares `first` to `last` (not included) of each cloud.
    void drawClouds(const SceneFrame& frame, const SceneGeometry& geometry, const QSize& size, size_t first,
                    size_t last)
    {
        QOpenGLShaderProgram* program = bindPointProgram(frame);
        if (!program)
            return;
        for (size_t index = first; index < last; ++index) {
            for (size_t cloud = 0; cloud < geometry.clouds.size(); ++cloud) {
                const size_t points = geometry.clouds[cloud].pointCount();
                if (sharePoints(points, index) == 0)
                    continue;
                setPointUniforms(*program, frame, size, geometry.clouds[cloud].pointSize);
                bindCloud(geometry, cloud);
                for (size_t block = index; block * BlockPoints < points; block += shares) {
                    const size_t from = block * BlockPoints;
                    glDrawArrays(GL_POINTS, GLint(from), GLsizei(std::min(BlockPoints, points - from)));
                }
            }
        }
        releasePointProgram(*program);
    }

    /// Under `PointShading::Detected`, the points recorded in the detected
    /// time, over what is drawn: the blocks that hold any, of which the
    /// program draws only those points.
    void drawDetected(const SceneFrame& frame, const SceneGeometry& geometry, const QSize& size)
    {
        if (frame.shading != PointShading::Detected)
            return;
        const float from = frame.detectedUntil - DetectedSeconds;
        const float until = frame.detectedUntil;
        const auto detected = [&](float low, float high) {
            return high > from && low <= until;
        };
        QOpenGLShaderProgram* program = bindPointProgram(frame);
        if (!program)
            return;
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        for (size_t cloud = 0; cloud < geometry.clouds.size(); ++cloud) {
            const SceneGeometry::Cloud& points = geometry.clouds[cloud];
            if (!points.times && !detected(points.time, points.time))
                continue;
            setPointUniforms(*program, frame, size, points.pointSize);
            program->setUniformValue("onlyDetected", GLint(true));
            program->setUniformValue("lighten", GLint(true));
            program->setUniformValue("opacity", 1.0f);
            bindCloud(geometry, cloud);
            const std::vector<std::pair<float, float>>& ranges = blockTimes[cloud];
            for (size_t block = 0; block * BlockPoints < points.pointCount(); ++block) {
                if (points.times && !detected(ranges[block].first, ranges[block].second))
                    continue;
                const size_t first = block * BlockPoints;
                glDrawArrays(GL_POINTS, GLint(first), GLsizei(std::min(BlockPoints, points.pointCount() - first)));
            }
        }
        releasePointProgram(*program);
    }

    void drawLines(const SceneGeometry& geometry, const QMatrix4x4& mvp)
    {
        if (!plain || lineRanges.empty())
            return;
        plain->bind();
        plain->setUniformValue("mvp", mvp);
        bindPositions(lineBuffer);
        for (size_t i = 0; i < lineRanges.size(); ++i) {
            setColor(*plain, geometry.lines[i].color);
            glDrawArrays(GL_LINE_STRIP, lineRanges[i].first, lineRanges[i].second);
        }
        plain->release();
    }

    void drawMarkers(const std::vector<float>& markers, const QMatrix4x4& mvp)
    {
        if (!plain || markers.empty())
            return;
        if (!markerBuffer.isCreated())
            markerBuffer.create();
        markerBuffer.bind();
        markerBuffer.allocate(markers.data(), int(markers.size() * sizeof(float)));
        plain->bind();
        plain->setUniformValue("mvp", mvp);
        plain->setUniformValue("pixelSize", MarkerPixels);
        bindPositions(markerBuffer);
        setColor(*plain, QColor(255, 140, 0));
        glDrawArrays(GL_POINTS, 0, int(markers.size() / 3));
        plain->release();
    }

    void clear(const QSize& size)
    {
        glViewport(0, 0, size.width(), size.height());
        glClearColor(float(Background.redF()), float(Background.greenF()), float(Background.blueF()), 1.0f);
        glClearDepthf(1.0f);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void drawCloudShares(const SceneFrame& frame, const SceneGeometry& geometry, const QSize& size, size_t first,
                         size_t last)
    {
        // Points that others show through, or that lie behind everything,
        // hide nothing.
        const bool noDepth = frame.seeThrough || transparent(frame.shading);
        if (noDepth)
            glDepthMask(GL_FALSE);
        drawClouds(frame, geometry, size, first, last);
        if (noDepth)
            glDepthMask(GL_TRUE);
    }

    /// The clouds, then the lines, into the bound framebuffer.
    void drawGeometry(const SceneFrame& frame, const SceneGeometry& geometry, const QMatrix4x4& projection,
                      const QSize& size)
    {
        drawCloudShares(frame, geometry, size, 0, shares);
        drawLines(geometry, projection * frame.view);
    }

    /// How many of the shares from `first` on fit in this frame's budget at
    /// the rate measured (`pointsPerMs`), at most twice as many as the frame
    /// before added: one before any is measured; a rest of less than half of
    /// them joins them rather than taking a frame of its own.
    size_t sharesWithinBudget(const SceneGeometry& geometry, size_t first) const
    {
        const size_t left = shares - first;
        if (pointsPerMs <= 0.0)
            return std::min<size_t>(1, left);
        size_t points = 0;
        for (const SceneGeometry::Cloud& cloud : geometry.clouds)
            points += cloud.pointCount();
        const double share = std::max(1.0, double(points) / double(shares));
        const size_t fit = std::min(std::max<size_t>(1, size_t(pointsPerMs * sliceBudgetMs / share)),
                                    2 * std::max<size_t>(1, lastShares));
        return fit >= left || left - fit < (fit + 1) / 2 ? left : fit;
    }

    /// Adds shares of the clouds to the picture (bound), in their order: all
    /// of them, or with a budget as many as fit in it; then the lines once
    /// every share is drawn.
    void drawPictureShares(const SceneFrame& frame, const SceneGeometry& geometry, const QMatrix4x4& projection,
                           const QSize& size)
    {
        QElapsedTimer timer;
        timer.start();
        const size_t first = sharesDrawn;
        const size_t last = frameBudgetMs > 0 ? first + sharesWithinBudget(geometry, first) : shares;
        drawCloudShares(frame, geometry, size, first, last);
        sharesDrawn = last;
        if (sharesDrawn == shares) {
            drawLines(geometry, projection * frame.view);
            pictureComplete = true;
        }
        if (frameBudgetMs <= 0)
            return;
        // A software renderer draws when it is made to finish: one wait a
        // frame tells what the frame's points took.
        glFinish();
        lastShares = last - first;
        const size_t points = pointsOfShares(geometry, first, last);
        const double ms = std::max(double(timer.nsecsElapsed()) / 1e6, MinMeasuredMs);
        if (points > 0) {
            measuredPoints = measuredPoints / 2.0 + double(points);
            measuredMs = measuredMs / 2.0 + ms;
            pointsPerMs = measuredPoints / measuredMs;
        }
    }

    /// Copies the kept picture of the geometry into the framebuffer `target`,
    /// drawing it first when the frame shows something else; false when the
    /// picture cannot be kept.
    bool copyPicture(const SceneFrame& frame, const SceneGeometry& geometry, const QMatrix4x4& projection,
                     const QSize& size, GLuint target)
    {
        const PictureKey key{&geometry,      geometry.generation, frame.view,     projection,
                             size,           frame.shading,       frame.coloring, frame.rampLow,
                             frame.rampHigh, frame.seeThrough};
        const bool fresh = !picture || picture->size() != size || !(key == pictureKey);
        if (fresh || !pictureComplete) {
            if (!picture || picture->size() != size) {
                picture = std::make_unique<QOpenGLFramebufferObject>(size,
                                                                     QOpenGLFramebufferObject::CombinedDepthStencil);
            }
            if (!picture->isValid() || !picture->bind()) {
                picture.reset();
                pictureComplete = true;
                glBindFramebuffer(GL_FRAMEBUFFER, target);
                return false;
            }
            if (fresh) {
                clear(size);
                pictureKey = key;
                sharesDrawn = 0;
                pictureComplete = false;
                sliceBudgetMs = frameBudgetMs;
            } else {
                sliceBudgetMs = std::min(2 * sliceBudgetMs, std::max(mostBudgetMs, frameBudgetMs));
            }
            drawPictureShares(frame, geometry, projection, size);
        }
        QOpenGLExtraFunctions* extra = QOpenGLContext::currentContext()->extraFunctions();
        extra->glBindFramebuffer(GL_READ_FRAMEBUFFER, picture->handle());
        extra->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        // The depth goes along only for what is drawn over the copy: the
        // markers and the detected points.
        const bool over = !frame.markers.empty() || frame.shading == PointShading::Detected;
        extra->glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(),
                                 over ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        return true;
    }
};

SceneRenderer::SceneRenderer() : d(std::make_unique<Private>()) {}

SceneRenderer::~SceneRenderer() = default;

bool SceneRenderer::render(const SceneFrame& frame, const QSize& size)
{
    const bool building = !d->initialised;
    if (building)
        d->initialise();
    GLint target = 0;
    d->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    d->clear(size);
    // Complete unless a picture in the making is copied below.
    d->frameComplete = true;
    if (!d->pointPrograms[size_t(PointColoring::Own)].squares || !d->plain)
        return false;
    if (!frame.geometry || size.isEmpty())
        return true;
    // With a budget, building the shaders is the first frame's share: the
    // geometry is drawn from the next.
    if (building && d->frameBudgetMs > 0) {
        d->frameComplete = false;
        return true;
    }
    const SceneGeometry& geometry = *frame.geometry;
    // Vertices come from the scene's memory through the default vertex
    // array object only.
    if (d->fromSceneMemory)
        d->vao.release();
    else
        d->vao.bind();
    d->upload(geometry);
    d->glEnable(ProgramPointSize);
    d->glDisable(GL_BLEND);
    d->glDisable(GL_CULL_FACE);
    d->glEnable(GL_DEPTH_TEST);
    d->glDepthFunc(GL_LESS);
    const QMatrix4x4 projection = frame.projection(size);
    // Only the markers and the detected points move while the video plays:
    // the geometry's picture is kept and copied under them rather than drawn
    // again. A picture drawn over several frames is kept too.
    const bool over = !frame.markers.empty() || frame.shading == PointShading::Detected;
    const bool copied = (over || d->frameBudgetMs > 0) && d->canCopyPictures
        && d->copyPicture(frame, geometry, projection, size, GLuint(target));
    if (copied)
        d->frameComplete = d->pictureComplete;
    else
        d->drawGeometry(frame, geometry, projection, size);
    d->drawDetected(frame, geometry, size);
    d->drawMarkers(frame.markers, projection * frame.view);
    d->glDisableVertexAttribArray(PositionLocation);
    d->glBindBuffer(GL_ARRAY_BUFFER, 0);
    d->vao.release();
    d->glDisable(ProgramPointSize);
    d->glDisable(GL_DEPTH_TEST);
    return true;
}

void SceneRenderer::setFrameBudget(int milliseconds, int mostMilliseconds)
{
    d->frameBudgetMs = std::max(0, milliseconds);
    d->mostBudgetMs = std::max(0, mostMilliseconds);
}

bool SceneRenderer::complete() const
{
    return d->frameComplete;
}

void SceneRenderer::setCloudSource(CloudSource source)
{
    d->source = source;
}

bool SceneRenderer::drawsOnTheProcessor()
{
    const QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return false;
    const QByteArray renderer(reinterpret_cast<const char*>(context->functions()->glGetString(GL_RENDERER)));
    return renderer.contains("llvmpipe") || renderer.contains("softpipe") || renderer.contains("Software Rasterizer");
}

} // namespace korv
