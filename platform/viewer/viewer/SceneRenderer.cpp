#include "SceneRenderer_p.h"

#include "ViewerLog_p.h"

#include <QElapsedTimer>
#include <QFile>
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
constexpr int PositionLocation = 0;
constexpr int NormalLocation = 1;
constexpr int ColorLocation = 2;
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

QString shaderSource(const QString& name)
{
    QFile file(QStringLiteral(":/viewer/data/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(viewerLog) << "Shader source not found:" << file.fileName();
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

std::unique_ptr<QOpenGLShaderProgram> buildProgram(const QString& vertex, const QString& fragment,
                                                   const QString& name)
{
    auto program = std::make_unique<QOpenGLShaderProgram>();
    if (vertex.isEmpty() || fragment.isEmpty()
        || !program->addCacheableShaderFromSourceCode(QOpenGLShader::Vertex, vertex)
        || !program->addCacheableShaderFromSourceCode(QOpenGLShader::Fragment, fragment)) {
        qCWarning(viewerLog) << "Could not compile the" << name << "shaders:" << program->log();
        return nullptr;
    }
    program->bindAttributeLocation("vertexPosition", PositionLocation);
    program->bindAttributeLocation("vertexNormal", NormalLocation);
    program->bindAttributeLocation("vertexColor", ColorLocation);
    if (!program->link()) {
        qCWarning(viewerLog) << "Could not link the" << name << "shaders:" << program->log();
        return nullptr;
    }
    return program;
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
        bool discs = false;
        bool seeThrough = false;

        bool operator==(const PictureKey& other) const
        {
            return geometry == other.geometry && generation == other.generation && view == other.view
                && projection == other.projection && size == other.size && discs == other.discs
                && seeThrough == other.seeThrough;
        }
    };

    bool initialised = false;
    std::unique_ptr<QOpenGLShaderProgram> sprites;
    std::unique_ptr<QOpenGLShaderProgram> discs;
    std::unique_ptr<QOpenGLShaderProgram> plain;
    QOpenGLVertexArrayObject vao;
    CloudSource source = CloudSource::Automatic;
    // Whether the clouds are drawn straight from the scene's memory (no
    // buffer object, the default vertex array object).
    bool fromSceneMemory = false;
    // The clouds' buffer objects, one a cloud, unless drawn from the scene's
    // memory.
    std::vector<std::unique_ptr<QOpenGLBuffer>> cloudBuffers;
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
        sprites = buildProgram(shaderSource(QStringLiteral("pointcloud.vert")),
                               shaderSource(QStringLiteral("pointcloud.frag")), QStringLiteral("point cloud"));
        discs = buildProgram(shaderSource(QStringLiteral("surfel.vert")), shaderSource(QStringLiteral("surfel.frag")),
                             QStringLiteral("surfel"));
        plain = buildProgram(QString::fromLatin1(PlainVertex), QString::fromLatin1(PlainFragment),
                             QStringLiteral("line"));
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
            for (const SceneGeometry::Cloud& cloud : geometry.clouds) {
                auto buffer = std::make_unique<QOpenGLBuffer>(QOpenGLBuffer::VertexBuffer);
                buffer->create();
                buffer->bind();
                glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(cloud.pointCount() * sizeof(CloudPoint)),
                             cloud.points->data(), GL_STATIC_DRAW);
                cloudBuffers.push_back(std::move(buffer));
            }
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
        quintptr base = 0;
        if (fromSceneMemory) {
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            base = quintptr(geometry.clouds[cloud].points->data());
        } else {
            cloudBuffers[cloud]->bind();
        }
        const auto at = [&](size_t offset) {
            return reinterpret_cast<const void*>(base + offset);
        };
        constexpr auto stride = GLsizei(sizeof(CloudPoint));
        glEnableVertexAttribArray(PositionLocation);
        glVertexAttribPointer(PositionLocation, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(CloudPoint, x)));
        glEnableVertexAttribArray(ColorLocation);
        glVertexAttribPointer(ColorLocation, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(CloudPoint, rgba)));
    }

    /// Positions from `buffer`, three floats a point.
    void bindPositions(QOpenGLBuffer& buffer)
    {
        buffer.bind();
        glEnableVertexAttribArray(PositionLocation);
        glVertexAttribPointer(PositionLocation, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    }

    /// Shares `first` to `last` (not included) of each cloud.
    void drawClouds(const SceneFrame& frame, const SceneGeometry& geometry, const QMatrix4x4& projection,
                    const QSize& size, size_t first, size_t last)
    {
        // Discs need a perspective ray through each fragment; an orthographic
        // camera draws sprites.
        QOpenGLShaderProgram* program = frame.discs && !frame.orthographic && discs ? discs.get() : sprites.get();
        if (!program)
            return;
        QMatrix4x4 viewport;
        viewport(0, 0) = float(size.width()) / 2.0f;
        viewport(0, 3) = float(size.width()) / 2.0f;
        viewport(1, 1) = float(size.height()) / 2.0f;
        viewport(1, 3) = float(size.height()) / 2.0f;
        viewport(2, 2) = 0.5f;
        viewport(2, 3) = 0.5f;
        program->bind();
        program->setUniformValue("modelView", frame.view);
        program->setUniformValue("viewMatrix", frame.view);
        program->setUniformValue("mvp", projection * frame.view);
        program->setUniformValue("projectionMatrix", projection);
        program->setUniformValue("inverseProjectionMatrix", projection.inverted());
        program->setUniformValue("viewportMatrix", viewport);
        program->setUniformValue("modelViewNormal", frame.view.normalMatrix());
        program->setUniformValue("nearPlane", frame.nearPlane);
        program->setUniformValue("farPlane", frame.farPlane);
        program->setUniformValue("width", float(size.width()));
        program->setUniformValue("height", float(size.height()));
        program->setUniformValue("fieldOfViewVertical", frame.fieldOfViewDeg);
        program->setUniformValue("fieldOfView",
                                 frame.fieldOfViewDeg * float(size.width()) / float(qMax(1, size.height())));
        setColor(*program, Qt::white);
        // Point clouds carry no normals: every point faces the camera.
        glDisableVertexAttribArray(NormalLocation);
        glVertexAttrib3f(NormalLocation, frame.towardCamera.x(), frame.towardCamera.y(), frame.towardCamera.z());
        for (size_t index = first; index < last; ++index) {
            for (size_t cloud = 0; cloud < geometry.clouds.size(); ++cloud) {
                const size_t points = geometry.clouds[cloud].pointCount();
                if (sharePoints(points, index) == 0)
                    continue;
                program->setUniformValue("pointSize", geometry.clouds[cloud].pointSize);
                bindCloud(geometry, cloud);
                for (size_t block = index; block * BlockPoints < points; block += shares) {
                    const size_t from = block * BlockPoints;
                    glDrawArrays(GL_POINTS, GLint(from), GLsizei(std::min(BlockPoints, points - from)));
                }
            }
        }
        glDisableVertexAttribArray(ColorLocation);
        program->release();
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

    void drawCloudShares(const SceneFrame& frame, const SceneGeometry& geometry, const QMatrix4x4& projection,
                         const QSize& size, size_t first, size_t last)
    {
        if (frame.seeThrough)
            glDepthMask(GL_FALSE);
        drawClouds(frame, geometry, projection, size, first, last);
        if (frame.seeThrough)
            glDepthMask(GL_TRUE);
    }

    /// The clouds, then the lines, into the bound framebuffer.
    void drawGeometry(const SceneFrame& frame, const SceneGeometry& geometry, const QMatrix4x4& projection,
                      const QSize& size)
    {
        drawCloudShares(frame, geometry, projection, size, 0, shares);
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
        drawCloudShares(frame, geometry, projection, size, first, last);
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
        const PictureKey key{&geometry, geometry.generation, frame.view, projection, size, frame.discs,
                             frame.seeThrough};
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
        // The depth goes along only for the markers drawn over the copy.
        extra->glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(),
                                 frame.markers.empty() ? GL_COLOR_BUFFER_BIT
                                                       : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
                                 GL_NEAREST);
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
    if (!d->sprites || !d->plain)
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
    // Only the markers move while the video plays: the geometry's picture is
    // kept and copied under them rather than drawn again. A picture drawn
    // over several frames is kept too.
    const bool copied = (!frame.markers.empty() || d->frameBudgetMs > 0) && d->canCopyPictures
        && d->copyPicture(frame, geometry, projection, size, GLuint(target));
    if (copied)
        d->frameComplete = d->pictureComplete;
    else
        d->drawGeometry(frame, geometry, projection, size);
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
