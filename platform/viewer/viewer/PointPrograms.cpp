// The point programs of the 3D view's renderer: a point's colour as the
// frame chooses it, drawn as a square of a fixed size in pixels or as a disc
// of a size in world units.
#include "SceneRenderer_p.h"

#include "ViewerLog_p.h"

#include <QOpenGLShaderProgram>
#include <QVector2D>

#include <algorithm>

namespace korv {

namespace {

// The vertex program of both: the point's colour (COLORING, a
// `PointColoring`, is defined before it: each colouring has programs of its
// own, so the points' own colours cost no more than their reading), its
// place and the size of its sprite, and for the discs their centre and
// radius in the window's pixels. Under `onlyDetected`, the points recorded
// outside `detectedSpan` (after its first time, up to its second) are
// placed outside the clip volume.
const char* const PointVertex = R"(
in vec3 vertexPosition;
in vec4 vertexColor;
in float vertexIntensity;
in float vertexTime;

uniform mat4 modelView;
uniform mat4 mvp;
uniform vec2 viewportSize;
uniform vec2 rampSpan;
uniform float pointPixels;
uniform float pixelsPerUnit;
uniform float pointSize;
uniform bool onlyDetected;
uniform vec2 detectedSpan;

out vec3 color;
out vec2 centre;
out float radius;

vec3 ramp(float value)
{
    float span = rampSpan.y - rampSpan.x;
    float t = span > 0.0 ? clamp((value - rampSpan.x) / span, 0.0, 1.0) : 0.5;
    // The hue in sixths of a turn, from 4 (blue) down to 0 (red).
    float h = 4.0 * (1.0 - t);
    return clamp(vec3(abs(h - 3.0) - 1.0, 2.0 - abs(h - 2.0), 2.0 - abs(h - 4.0)), 0.0, 1.0);
}

void main()
{
    gl_Position = mvp * vec4(vertexPosition, 1.0);
#if COLORING == 1
    color = ramp(length((modelView * vec4(vertexPosition, 1.0)).xyz));
#elif COLORING == 2
    color = ramp(vertexPosition.z);
#elif COLORING == 3
    color = ramp(vertexIntensity);
#elif COLORING == 4
    color = ramp(vertexTime);
#else
    color = vertexColor.rgb;
#endif
    if (onlyDetected && !(vertexTime > detectedSpan.x && vertexTime <= detectedSpan.y))
        gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
    centre = (gl_Position.xy / gl_Position.w * 0.5 + 0.5) * viewportSize;
    radius = pointSize * pixelsPerUnit / gl_Position.w;
    gl_PointSize = pointPixels > 0.0 ? pointPixels : 2.0 * radius;
}
)";

// Squares, opaque.
const char* const SquareFragment = R"(#version 130
in vec3 color;
out vec4 fragColor;

void main()
{
    fragColor = vec4(color, 1.0);
}
)";

// The disc inscribed in the sprite, found from the fragment's place in the
// window (where sprites need no coordinates of their own, which the software
// renderer makes slowly), the pixel of its centre at least; with `contour`,
// its outer third darker; with `lighten`, halfway to white; at `opacity`.
const char* const DiscFragment = R"(#version 130
in vec3 color;
in vec2 centre;
in float radius;
uniform bool contour;
uniform bool lighten;
uniform float opacity;
out vec4 fragColor;

void main()
{
    vec2 fromCentre = (gl_FragCoord.xy - centre) / max(radius, 0.71);
    float squared = dot(fromCentre, fromCentre);
    if (squared > 1.0)
        discard;
    vec3 rgb = lighten ? mix(color, vec3(1.0), 0.5) : color;
    if (contour && squared > 0.444)
        rgb *= 0.3;
    fragColor = vec4(rgb, opacity);
}
)";

} // namespace

std::unique_ptr<QOpenGLShaderProgram> SceneRenderer::pointProgram(bool discs, PointColoring coloring)
{
    auto program = std::make_unique<QOpenGLShaderProgram>();
    const QByteArray vertex =
        "#version 130\n#define COLORING " + QByteArray::number(int(coloring)) + '\n' + QByteArray(PointVertex);
    if (!program->addCacheableShaderFromSourceCode(QOpenGLShader::Vertex, vertex)
        || !program->addCacheableShaderFromSourceCode(QOpenGLShader::Fragment,
                                                      discs ? DiscFragment : SquareFragment)) {
        qCWarning(viewerLog) << "Could not compile the point shaders:" << program->log();
        return nullptr;
    }
    program->bindAttributeLocation("vertexPosition", 0);
    program->bindAttributeLocation("vertexColor", 2);
    program->bindAttributeLocation("vertexIntensity", 3);
    program->bindAttributeLocation("vertexTime", 4);
    if (!program->link()) {
        qCWarning(viewerLog) << "Could not link the point shaders:" << program->log();
        return nullptr;
    }
    return program;
}

void SceneRenderer::setPointUniforms(QOpenGLShaderProgram& program, const SceneFrame& frame, const QSize& size,
                                     float pointSize)
{
    const QMatrix4x4 projection = frame.projection(size);
    program.setUniformValue("modelView", frame.view);
    program.setUniformValue("mvp", projection * frame.view);
    program.setUniformValue("viewportSize", QVector2D(float(size.width()), float(size.height())));
    program.setUniformValue("rampSpan", QVector2D(frame.rampLow, frame.rampHigh));
    program.setUniformValue("pointPixels",
                            frame.shading == PointShading::Pixels ? std::max(1.0f, PixelsPerPointSize * pointSize)
                                                                  : 0.0f);
    // Pixels that a world unit spans where the clip w is 1.
    program.setUniformValue("pixelsPerUnit", float(size.height()) / 2.0f * projection(1, 1));
    program.setUniformValue("pointSize", pointSize);
    program.setUniformValue("onlyDetected", GLint(false));
    program.setUniformValue("detectedSpan", QVector2D(frame.detectedUntil - DetectedSeconds, frame.detectedUntil));
    program.setUniformValue("contour", GLint(frame.shading == PointShading::Contour));
    program.setUniformValue("lighten", GLint(false));
    const bool transparent = frame.shading == PointShading::Transparent || frame.shading == PointShading::Detected;
    program.setUniformValue("opacity", transparent ? TransparentOpacity : 1.0f);
}

} // namespace korv
