#version 440
// A rounded rectangle of a shared picture: the part `area` (texture
// coordinates: x, y, width, height) of `source`, shown over the item with
// corners of `radius` pixels, its edge smoothed over one pixel.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 area;
    vec2 pixelSize;
    float radius;
};
layout(binding = 1) uniform sampler2D source;

void main()
{
    vec2 centre = 0.5 * pixelSize;
    float r = min(radius, min(centre.x, centre.y));
    vec2 q = abs(qt_TexCoord0 * pixelSize - centre) - (centre - vec2(r));
    float outside = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    float coverage = clamp(0.5 - outside, 0.0, 1.0);
    fragColor = texture(source, area.xy + qt_TexCoord0 * area.zw) * coverage * qt_Opacity;
}
