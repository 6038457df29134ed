#version 330 core
// Glyph coverage from the red channel of the font texture.
in vec4 v_color0;
in vec2 v_texcoord0;
uniform sampler2D s_texColor0;
out vec4 fragColor;
void main()
{
    fragColor = vec4(v_color0.rgb, v_color0.a * texture(s_texColor0, v_texcoord0).r);
}
