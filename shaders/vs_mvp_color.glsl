#version 330 core
// Model positions through the model-view-projection transform; the colour passes through.
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec4 a_color0;
uniform mat4 u_modelViewProj;
out vec4 v_color0;
void main()
{
    v_color0 = a_color0;
    gl_Position = u_modelViewProj * vec4(a_position, 1.0);
}
