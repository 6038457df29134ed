#version 330 core
// Shaded display meshes: eye-space position and normal for the cube-map lighting.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color0;
uniform mat4 u_view;
uniform mat4 u_modelView;
uniform mat4 u_modelViewProj;
out vec3 v_position;
out vec3 v_normal;
out vec4 v_color0;
void main()
{
    v_position = (u_modelView * vec4(a_position, 1.0)).xyz;
    v_normal = (u_view * vec4(a_normal, 0.0)).xyz;
    v_color0 = a_color0;
    gl_Position = u_modelViewProj * vec4(a_position, 1.0);
}
