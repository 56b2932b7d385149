#version 130

in vec3 normal;
in vec3 position;
in vec3 color;

uniform vec3 finalColor;

out vec4 fragColor;

void main()
{
    fragColor = vec4(color, 1.0);
}
