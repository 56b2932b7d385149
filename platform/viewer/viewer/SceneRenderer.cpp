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

#include <algorithm>

namespace korv {

namespace {

constexpr GLenum ProgramPointSize = 0x8642; // GL_PROGRAM_POINT_SIZE
constexpr int PositionLocation = 0;
constexpr int NormalLocation = 1;
constexpr int ColorLocation = 2;
constexpr float MarkerPixels = 12.0f;
// Drawing a picture over several frames: the fewest points a frame adds, and
// the drawing speed assumed until one is measured (points a millisecond).
constexpr size_t MinSlicePoints = 20'000;
constexpr double FirstPointsPerMs = 2'000;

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
        || !program->addShaderFromSourceCode(QOpenGLShader::Vertex, vertex)
        || !program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment)) {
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
    std::vector<std::unique_ptr<QOpenGLBuffer>> cloudBuffers;
    QOpenGLBuffer lineBuffer{QOpenGLBuffer::VertexBuffer};
    std::vector<std::pair<int, int>> lineRanges; // first vertex, count
    QOpenGLBuffer markerBuffer{QOpenGLBuffer::VertexBuffer};
    const SceneGeometry* uploaded = nullptr;
    quint64 uploadedGeneration = 0;
    bool canCopyPictures = false;
    std::unique_ptr<QOpenGLFramebufferObject> picture;
    PictureKey pictureKey;
    int frameBudgetMs = 0;
    double pointsPerMs = FirstPointsPerMs;
    // The picture in the making: slices drawn of `slices` (each every
    // `slices`-th point of every cloud, from its own offset).
    int slices = 1;
    int slicesDrawn = 0;
    bool pictureComplete = true;
    bool frameComplete = true; // the last frame showed every point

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
    }

    void upload(const SceneGeometry& geometry)
    {
        if (uploaded == &geometry && uploadedGeneration == geometry.generation)
            return;
        uploaded = &geometry;
        uploadedGeneration = geometry.generation;
        cloudBuffers.clear();
        for (const SceneGeometry::Cloud& cloud : geometry.clouds) {
            auto buffer = std::make_unique<QOpenGLBuffer>(QOpenGLBuffer::VertexBuffer);
            buffer->create();
            buffer->bind();
            buffer->allocate(cloud.xyz->data(), int(cloud.xyz->size() * sizeof(float)));
            cloudBuffers.push_back(std::move(buffer));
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

    /// Positions from `buffer`: every `step`-th point from point `first`.
    void bindPositions(QOpenGLBuffer& buffer, int first = 0, int step = 1)
    {
        buffer.bind();
        glEnableVertexAttribArray(PositionLocation);
        glVertexAttribPointer(PositionLocation, 3, GL_FLOAT, GL_FALSE, step == 1 ? 0 : GLsizei(step * 3 * sizeof(float)),
                              reinterpret_cast<const void*>(size_t(first) * 3 * sizeof(float)));
    }

    /// Every `step`-th point of each cloud, from point `first`.
    void drawClouds(const SceneFrame& frame, const SceneGeometry& geometry, const QMatrix4x4& projection,
                    const QSize& size, int first = 0, int step = 1)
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
        glDisableVertexAttribArray(ColorLocation);
        glVertexAttrib3f(ColorLocation, 1.0f, 1.0f, 1.0f);
        for (size_t i = 0; i < geometry.clouds.size(); ++i) {
            const int points = int(geometry.clouds[i].pointCount());
            const int count = points > first ? (points - first + step - 1) / step : 0;
            if (count == 0)
                continue;
            program->setUniformValue("pointSize", geometry.clouds[i].pointSize);
            bindPositions(*cloudBuffers[i], first, step);
            glDrawArrays(GL_POINTS, 0, count);
        }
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

    void drawCloudSlice(const SceneFrame& frame, const SceneGeometry& geometry, const QMatrix4x4& projection,
                        const QSize& size, int first, int step)
    {
        if (frame.seeThrough)
            glDepthMask(GL_FALSE);
        drawClouds(frame, geometry, projection, size, first, step);
        if (frame.seeThrough)
            glDepthMask(GL_TRUE);
    }

    /// The clouds, then the lines, into the bound framebuffer.
    void drawGeometry(const SceneFrame& frame, const SceneGeometry& geometry, const QMatrix4x4& projection,
                      const QSize& size)
    {
        drawCloudSlice(frame, geometry, projection, size, 0, 1);
        drawLines(geometry, projection * frame.view);
    }

    /// Adds slices of the clouds to the picture (bound) until they are all
    /// drawn or the frame's budget is spent, then the lines once.
    void drawPictureSlices(const SceneFrame& frame, const SceneGeometry& geometry, const QMatrix4x4& projection,
                           const QSize& size)
    {
        const size_t largest = largestCloud(geometry);
        QElapsedTimer timer;
        timer.start();
        size_t drawn = 0;
        do {
            drawCloudSlice(frame, geometry, projection, size, slicesDrawn, slices);
            ++slicesDrawn;
            drawn += largest / size_t(slices);
            if (frameBudgetMs > 0)
                glFinish();
        } while (slicesDrawn < slices && (frameBudgetMs == 0 || timer.elapsed() < frameBudgetMs));
        if (frameBudgetMs > 0 && drawn > 0)
            pointsPerMs = std::max(1.0, double(drawn) / std::max<qint64>(1, timer.elapsed()));
        if (slicesDrawn == slices) {
            drawLines(geometry, projection * frame.view);
            pictureComplete = true;
        }
    }

    /// How many slices a new picture of the geometry is drawn in.
    int slicesFor(const SceneGeometry& geometry) const
    {
        if (frameBudgetMs <= 0)
            return 1;
        const size_t perSlice = std::max(MinSlicePoints, size_t(pointsPerMs * frameBudgetMs));
        return int(std::max<size_t>(1, (largestCloud(geometry) + perSlice - 1) / perSlice));
    }

    /// The point count of the geometry's largest cloud (each slice takes a
    /// share of every cloud).
    static size_t largestCloud(const SceneGeometry& geometry)
    {
        size_t largest = 0;
        for (const SceneGeometry::Cloud& cloud : geometry.clouds)
            largest = std::max(largest, cloud.pointCount());
        return largest;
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
                slices = slicesFor(geometry);
                slicesDrawn = 0;
                pictureComplete = false;
            }
            drawPictureSlices(frame, geometry, projection, size);
        }
        QOpenGLExtraFunctions* extra = QOpenGLContext::currentContext()->extraFunctions();
        extra->glBindFramebuffer(GL_READ_FRAMEBUFFER, picture->handle());
        extra->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        extra->glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(),
                                 GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        return true;
    }
};

SceneRenderer::SceneRenderer() : d(std::make_unique<Private>()) {}

SceneRenderer::~SceneRenderer() = default;

bool SceneRenderer::render(const SceneFrame& frame, const QSize& size)
{
    if (!d->initialised)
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
    const SceneGeometry& geometry = *frame.geometry;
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

void SceneRenderer::setFrameBudget(int milliseconds)
{
    d->frameBudgetMs = std::max(0, milliseconds);
}

bool SceneRenderer::complete() const
{
    return d->frameComplete;
}

} // namespace korv
