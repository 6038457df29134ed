#version 330 core
// Screen images: the vertex colour is added to the texel colour (a tint).
in vec4 v_color0;
in vec2 v_texcoord0;
uniform sampler2D s_texColor0;
out vec4 fragColor;
void main()
{
    vec4 texel = texture(s_texColor0, v_texcoord0);
    fragColor = vec4(texel.rgb + v_color0.rgb, texel.a * v_color0.a);
}
