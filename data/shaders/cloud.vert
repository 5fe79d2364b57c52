#version 110
// The cloud sea: a height map already in world coordinates. Its triangles are flat, so their
// light, and the haze and fog that change only slowly with distance, are worked out here once a
// vertex; the swells that give the surface its grain are left to each pixel.
uniform vec4 c1;
uniform vec4 c2;
uniform vec4 c3;
uniform vec4 c4;
uniform float sky_size;
uniform float cfog_distance;
uniform float cfog_factor;
uniform float cfog_low_factor;

varying vec3 worldPosition;
varying float light;
varying float haze;
varying float horizon;
varying float cloud;

void main() {
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    worldPosition = (mat4(c1, c2, c3, c4) * eye).xyz;
    vec3 n = normalize(mat3(c1.xyz, c2.xyz, c3.xyz) * (gl_NormalMatrix * gl_Normal));
    vec3 sun = normalize(gl_LightSource[1].position.xyz);
    light = 0.55 + 0.6 * max(dot(n, sun), 0.0);
    vec3 toEye = c4.xyz - worldPosition;
    float distance = length(toEye);
    haze = clamp(1.0 - exp(-distance * gl_Fog.density * 0.25), 0.0, 0.6);
    horizon = smoothstep(sky_size * 0.25, sky_size * 0.9, length(toEye.xz));
    cloud = clamp((1.0 - exp(-distance / cfog_distance)) * max(cfog_factor, 0.3 * cfog_low_factor), 0.0, 1.0);
    gl_Position = gl_ProjectionMatrix * eye;
}
