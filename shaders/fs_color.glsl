#version 330 core
in vec4 v_color0;
out vec4 fragColor;
void main()
{
    fragColor = v_color0;
}
