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
// A cloud goes to the GPU in pieces of at most this many points, each piece
// holding every n-th point (n pieces): one piece is what a frame with a budget
// adds to a picture at least, and uploading one never holds a frame for long.
constexpr size_t PiecePoints = 32'768;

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
    // Per piece, the buffer of each cloud's share (none until the piece is
    // first drawn), and each share's point count.
    struct Piece
    {
        std::vector<std::unique_ptr<QOpenGLBuffer>> buffers;
        std::vector<int> counts;
    };
    std::vector<Piece> pieces;
    std::vector<float> gathered;
    QOpenGLBuffer lineBuffer{QOpenGLBuffer::VertexBuffer};
    std::vector<std::pair<int, int>> lineRanges; // first vertex, count
    QOpenGLBuffer markerBuffer{QOpenGLBuffer::VertexBuffer};
    const SceneGeometry* uploaded = nullptr;
    quint64 uploadedGeneration = 0;
    bool canCopyPictures = false;
    std::unique_ptr<QOpenGLFramebufferObject> picture;
    PictureKey pictureKey;
    int frameBudgetMs = 0;
    // The picture in the making: pieces drawn of them all, in their order.
    size_t piecesDrawn = 0;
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
        // The clouds go up piece by piece as they are drawn.
        pieces.clear();
        pieces.resize(pieceCount(geometry));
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

    /// How many pieces the geometry's clouds go up in: enough for the largest.
    static size_t pieceCount(const SceneGeometry& geometry)
    {
        size_t largest = 0;
        for (const SceneGeometry::Cloud& cloud : geometry.clouds)
            largest = std::max(largest, cloud.pointCount());
        return std::max<size_t>(1, (largest + PiecePoints - 1) / PiecePoints);
    }

    /// Piece `index` of every cloud, uploaded unless it is up: every n-th
    /// point of the cloud from point `index`, for n pieces.
    Piece& uploadedPiece(const SceneGeometry& geometry, size_t index)
    {
        Piece& piece = pieces[index];
        if (!piece.buffers.empty() || geometry.clouds.empty())
            return piece;
        const size_t step = pieces.size();
        for (const SceneGeometry::Cloud& cloud : geometry.clouds) {
            const size_t points = cloud.pointCount();
            const size_t count = points > index ? (points - index + step - 1) / step : 0;
            if (count == 0) {
                piece.buffers.push_back(nullptr);
                piece.counts.push_back(0);
                continue;
            }
            gathered.resize(count * 3);
            const float* xyz = cloud.xyz->data();
            for (size_t i = 0, point = index; i < count; ++i, point += step)
                std::copy(xyz + point * 3, xyz + point * 3 + 3, gathered.begin() + std::ptrdiff_t(i * 3));
            auto buffer = std::make_unique<QOpenGLBuffer>(QOpenGLBuffer::VertexBuffer);
            buffer->create();
            buffer->bind();
            buffer->allocate(gathered.data(), int(gathered.size() * sizeof(float)));
            piece.buffers.push_back(std::move(buffer));
            piece.counts.push_back(int(count));
        }
        return piece;
    }

    /// Positions from `buffer`, three floats a point.
    void bindPositions(QOpenGLBuffer& buffer)
    {
        buffer.bind();
        glEnableVertexAttribArray(PositionLocation);
        glVertexAttribPointer(PositionLocation, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    }

    /// Pieces `first` to `last` (not included) of each cloud, uploading those
    /// not yet up.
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
        glDisableVertexAttribArray(ColorLocation);
        glVertexAttrib3f(ColorLocation, 1.0f, 1.0f, 1.0f);
        for (size_t index = first; index < last; ++index) {
            const Piece& piece = uploadedPiece(geometry, index);
            for (size_t i = 0; i < piece.buffers.size(); ++i) {
                if (piece.counts[i] == 0)
                    continue;
                program->setUniformValue("pointSize", geometry.clouds[i].pointSize);
                bindPositions(*piece.buffers[i]);
                glDrawArrays(GL_POINTS, 0, piece.counts[i]);
            }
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

    void drawCloudPieces(const SceneFrame& frame, const SceneGeometry& geometry, const QMatrix4x4& projection,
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
        drawCloudPieces(frame, geometry, projection, size, 0, pieces.size());
        drawLines(geometry, projection * frame.view);
    }

    /// Adds pieces of the clouds to the picture (bound), in their order,
    /// until they are all drawn or the next would overrun the frame's
    /// budget, then the lines once.
    void drawPicturePieces(const SceneFrame& frame, const SceneGeometry& geometry, const QMatrix4x4& projection,
                           const QSize& size)
    {
        QElapsedTimer timer;
        timer.start();
        while (piecesDrawn < pieces.size()) {
            const qint64 before = timer.elapsed();
            drawCloudPieces(frame, geometry, projection, size, piecesDrawn, piecesDrawn + 1);
            ++piecesDrawn;
            if (frameBudgetMs <= 0)
                continue;
            // A software renderer draws when it is made to finish: only then
            // is the piece's time known.
            glFinish();
            const qint64 spent = timer.elapsed();
            if (spent + (spent - before) > frameBudgetMs)
                break;
        }
        if (piecesDrawn == pieces.size()) {
            drawLines(geometry, projection * frame.view);
            pictureComplete = true;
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
                piecesDrawn = 0;
                pictureComplete = false;
            }
            drawPicturePieces(frame, geometry, projection, size);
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
