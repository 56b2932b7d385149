#version 440
// Paints every pixel of the source in `col`, weighted by the pixel's alpha
// and the item's opacity: an icon's shape in one colour.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 col;
};
layout(binding = 1) uniform sampler2D src;

void main()
{
    fragColor = col * texture(src, qt_TexCoord0).a * qt_Opacity;
}
