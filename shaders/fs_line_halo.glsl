#version 330 core
// The soft band around a selected wide line.
in vec4 v_color0;
in vec3 v_texcoord1;
out vec4 fragColor;
void main()
{
    float h = mod(v_texcoord1.z, 255.0);
    float q = (h + 1.0) - abs(v_texcoord1.y);
    float alpha = v_color0.a;
    if (q < 1.0)
        alpha *= q;
    else if (q >= 2.5)
        alpha = 0.0;
    else if (q >= 1.5)
        alpha *= 2.5 - q;
    fragColor = vec4(v_color0.rgb, alpha);
}
