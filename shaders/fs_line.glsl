#version 330 core
// Anti-aliased edges and dash patterns of wide lines.
in vec4 v_color0;
in vec3 v_texcoord1;
uniform vec4 u_lineparams;
out vec4 fragColor;
void main()
{
    float h = mod(v_texcoord1.z, 255.0);
    float k = floor(v_texcoord1.z / 255.0);
    float w = 2.0 * h;
    float q = (h + 1.0) - abs(v_texcoord1.y);
    float edge = q < 1.5 ? q / (1.0 + min(h, 0.5)) : 1.0;
    float dash = 1.0;
    if (k != 0.0)
    {
        int pattern = int(k);
        float dashLength = float(pattern) * w + 2.0;
        float gapLength = (pattern == 2 ? 2.0 : 1.0) * w;
        float period = dashLength + gapLength;
        float m = mod(v_texcoord1.x, period);
        if (m < 1.0)
            dash = m;
        else if (m >= dashLength)
            dash = 0.0;
        else if (m > dashLength - 1.0)
            dash = dashLength - m;
    }
    float c = min(edge, dash);
    float alpha = c != 1.0 ? v_color0.a * pow(max(c, 0.0), u_lineparams.x) : v_color0.a;
    fragColor = vec4(v_color0.rgb, alpha);
}
