#version 330 core
// Lighting from two cube maps: diffuse light along the normal (or, for metallic
// lighting, along the reflection), plus specular light along the reflection.
in vec3 v_position;
in vec3 v_normal;
in vec4 v_color0;
uniform samplerCube s_texCube0;
uniform samplerCube s_texCube1;
uniform mat3 u_normalsxform;
uniform vec4 u_params;
out vec4 fragColor;
void main()
{
    vec3 n = normalize(v_normal);
    vec3 e = normalize(-v_position) * u_params.x + vec3(0.0, 0.0, -1.0) * (1.0 - u_params.x);
    vec3 r = 2.0 * dot(e, n) * n - e;
    vec3 d = r * u_params.y + n * (1.0 - u_params.y);
    vec3 a = v_color0.rgb * texture(s_texCube0, u_normalsxform * d).r;
    float s = texture(s_texCube1, u_normalsxform * r).r;
    fragColor = vec4(a + s * (1.0 - a), v_color0.a);
}
