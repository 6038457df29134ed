#version 330 core
// Wide-line quads in clip space; TexCoord1 carries the distance along the line,
// the signed distance across it and the packed half width and dash pattern.
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec4 a_color0;
layout(location = 4) in vec3 a_texcoord1;
out vec4 v_color0;
out vec3 v_texcoord1;
void main()
{
    v_color0 = a_color0;
    v_texcoord1 = a_texcoord1;
    gl_Position = vec4(a_position, 1.0);
}
