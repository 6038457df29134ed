#version 330 core
// Positions already in clip space; the colour passes through.
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec4 a_color0;
out vec4 v_color0;
void main()
{
    v_color0 = a_color0;
    gl_Position = vec4(a_position, 1.0);
}
