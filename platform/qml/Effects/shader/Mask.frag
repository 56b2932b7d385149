#version 440
// `source` weighed by the alpha of `maskSource` (by one minus it when
// `invertFactor` is 1).
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float invertFactor;
};
layout(binding = 1) uniform sampler2D source;
layout(binding = 2) uniform sampler2D maskSource;

void main()
{
    float alpha = texture(maskSource, qt_TexCoord0).a;
    fragColor = texture(source, qt_TexCoord0) * mix(alpha, 1.0 - alpha, invertFactor) * qt_Opacity;
}
