#version 330 core
// Static face buffers: the colour bytes of a vertex hold its face index; the face's
// colour is read from the face-colour texture, 4096 faces a row. A face whose
// texel has alpha 0 is moved outside the clip volume and so not drawn at all.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color0;
uniform mat4 u_view;
uniform mat4 u_modelView;
uniform mat4 u_modelViewProj;
uniform sampler2D s_texStaticFaceColor;
out vec3 v_position;
out vec3 v_normal;
out vec4 v_color0;
void main()
{
    ivec4 bytes = ivec4(a_color0 * 255.0 + 0.5);
    int face = bytes.r + 256 * bytes.g + 65536 * bytes.b + 16777216 * bytes.a;
    vec4 color = texelFetch(s_texStaticFaceColor, ivec2(face % 4096, face / 4096), 0);
    v_position = (u_modelView * vec4(a_position, 1.0)).xyz;
    v_normal = (u_view * vec4(a_normal, 0.0)).xyz;
    v_color0 = color;
    gl_Position = color.a == 0.0 ? vec4(2.0, 2.0, 2.0, 1.0) : u_modelViewProj * vec4(a_position, 1.0);
}
