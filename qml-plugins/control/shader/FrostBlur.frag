#version 440
// One pass of a Gaussian blur (sigma 3 pixels, 8 pixels each side) along
// `pixelStep`: one pixel across or down, in texture coordinates. Two passes, one
// each way, blur the picture both ways.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 pixelStep;
};
layout(binding = 1) uniform sampler2D source;

void main()
{
    const float weights[9] = float[](0.13357, 0.12635, 0.10696, 0.08102, 0.05491, 0.03331, 0.01808, 0.00878, 0.00382);
    vec4 sum = texture(source, qt_TexCoord0) * weights[0];
    for (int i = 1; i < 9; ++i) {
        sum += texture(source, qt_TexCoord0 + pixelStep * float(i)) * weights[i];
        sum += texture(source, qt_TexCoord0 - pixelStep * float(i)) * weights[i];
    }
    fragColor = sum * qt_Opacity;
}
