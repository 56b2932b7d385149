#version 150

// Cuts a disc of radius pointSize, lying in the point's plane, out of the
// point's sprite: each fragment becomes a view-space ray, and the fragments
// whose ray meets the plane outside the disc are dropped.

in vec3 viewspacePosition;
in vec3 viewspaceNormal;
in vec3 viewspaceTang;
in vec3 viewspaceBitang;
in vec3 color;

uniform mat4 modelView;
uniform mat4 viewMatrix;
uniform mat4 mvp;
uniform mat4 projectionMatrix;
uniform mat4 inverseProjectionMatrix;
uniform mat4 viewportMatrix;
uniform mat3 modelViewNormal;
uniform float nearPlane;
uniform float farPlane;
uniform float width;
uniform float height;
uniform float pointSize;

out vec4 fragColor;

void main()
{
    vec3 devicePosition = vec3(2.0 * gl_FragCoord.x / width - 1.0, 2.0 * gl_FragCoord.y / height - 1.0, -1.0);
    float clipW = projectionMatrix[3][2] / (-1.0 - projectionMatrix[2][2] / projectionMatrix[2][3]);
    vec4 clipPosition = vec4(devicePosition * clipW, clipW);
    vec3 viewPoint = (inverseProjectionMatrix * clipPosition).xyz;
    vec3 direction = normalize(viewPoint);

    vec3 n = normalize(viewspaceNormal);
    float t = dot(n, viewspacePosition) / dot(n, direction);
    vec3 hit = t * direction;
    if (length(hit - viewspacePosition) >= pointSize)
        discard;
    fragColor = vec4(color, 1.0);
}
