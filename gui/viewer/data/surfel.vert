#version 150

// Points of a cloud drawn as discs lying in their own plane: the sprite
// covers the projected disc, the fragment shader cuts the disc out of it.

in vec3 vertexPosition;
in vec3 vertexNormal;
in vec3 vertexColor;

uniform mat4 modelView;
uniform mat4 mvp;
uniform mat4 projectionMatrix;
uniform mat4 viewportMatrix;
uniform mat3 modelViewNormal;
uniform float fieldOfView;
uniform float fieldOfViewVertical;
uniform float pointSize;

out vec3 viewspacePosition;
out vec3 viewspaceNormal;
out vec3 viewspaceTang;
out vec3 viewspaceBitang;
out vec3 color;

vec3 hsvToRgb(float hue, float saturation, float value)
{
    float c = value * saturation;
    float h = mod(6.0 * hue, 6.0);
    float x = c * (1.0 - abs(mod(h, 2.0) - 1.0));
    vec3 rgb;
    if (h < 1.0)
        rgb = vec3(c, x, 0.0);
    else if (h < 2.0)
        rgb = vec3(x, c, 0.0);
    else if (h < 3.0)
        rgb = vec3(0.0, c, x);
    else if (h < 4.0)
        rgb = vec3(0.0, x, c);
    else if (h < 5.0)
        rgb = vec3(x, 0.0, c);
    else
        rgb = vec3(c, 0.0, x);
    return rgb + vec3(value - c);
}

void main()
{
    viewspacePosition = (modelView * vec4(vertexPosition, 1.0)).xyz;
    viewspaceNormal = modelViewNormal * vertexNormal;
    viewspaceTang = normalize(cross(viewspaceNormal, vec3(0.0, 0.0, 1.0)));
    viewspaceBitang = normalize(cross(viewspaceTang, viewspaceNormal));
    color = hsvToRgb(10.0 * vertexPosition.y, 1.0, 1.0);
    gl_Position = projectionMatrix * vec4(viewspacePosition, 1.0);
    gl_PointSize = 1.9 * viewportMatrix[1][1] * projectionMatrix[1][1] * pointSize / gl_Position.w;
}
