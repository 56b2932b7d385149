#version 130

// Points of a cloud drawn as sprites whose size is given in world units and
// shrinks with the distance to the camera.

in vec3 vertexPosition;
in vec3 vertexNormal;
in vec3 vertexColor;

uniform mat4 modelView;
uniform mat4 mvp;
uniform mat4 projectionMatrix;
uniform mat4 viewportMatrix;
uniform mat3 modelViewNormal;
uniform float pointSize;

out vec3 normal;
out vec3 position;
out vec3 color;

void main()
{
    normal = normalize(modelViewNormal * vertexNormal);
    position = (modelView * vec4(vertexPosition, 1.0)).xyz;
    color = 0.1 * vertexPosition;
    gl_Position = mvp * vec4(vertexPosition, 1.0);
    gl_PointSize = viewportMatrix[1][1] * projectionMatrix[1][1] * pointSize / gl_Position.w;
}
