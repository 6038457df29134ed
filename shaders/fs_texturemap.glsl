#version 330 core
in vec4 v_color0;
in vec2 v_texcoord0;
uniform sampler2D s_texColor0;
out vec4 fragColor;
void main()
{
    vec4 texel = texture(s_texColor0, v_texcoord0);
    float alpha = texel.a * v_color0.a;
    if (alpha <= 0.0)
        discard;
    fragColor = vec4(texel.rgb, alpha);
}
