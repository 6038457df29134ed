#version 330 core
// A one-texel outline around each glyph: texels outside the glyph with a
// glyph texel among their eight neighbours.
in vec4 v_color0;
in vec2 v_texcoord0;
uniform sampler2D s_texColor0;
out vec4 fragColor;
void main()
{
    if (texture(s_texColor0, v_texcoord0).r != 0.0)
        discard;
    vec2 texel = 1.0 / vec2(textureSize(s_texColor0, 0));
    float sum = 0.0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx != 0 || dy != 0)
                sum += texture(s_texColor0, v_texcoord0 + vec2(dx, dy) * texel).r;
    if (sum == 0.0)
        discard;
    fragColor = v_color0;
}
