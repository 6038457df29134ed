#version 330 core
// Glyphs in one exact colour (no blending of coverage), as the hit-test map needs.
in vec4 v_color0;
in vec2 v_texcoord0;
uniform sampler2D s_texColor0;
out vec4 fragColor;
void main()
{
    if (texture(s_texColor0, v_texcoord0).r <= 0.0)
        discard;
    fragColor = v_color0;
}
