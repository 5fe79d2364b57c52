#version 110
// The cloud sea: a height map already in world coordinates. Its triangles are flat, so their
// light, and the haze and fog that change only slowly with distance, are worked out here once a
// vertex; so are the surface's colours between trough and crest and its height shading, all of
// which the pixel would only scale and add. What is left to each pixel is the swells that give
// the surface its grain, whose sines get their phases from here: the phases are linear in the
// position, or nearly so, and interpolate exactly.
uniform vec4 c1;
uniform vec4 c2;
uniform vec4 c3;
uniform vec4 c4;
uniform float sky_size;
uniform float cfog_distance;
uniform float cfog_factor;
uniform float cfog_low_factor;
uniform vec3 cfog_colour;

// Of the long swell and of the ripple, in turns, a quarter turn on, as the pixel's waves want.
varying vec2 phases;
// The pixel's colour is `trough` plus `swell` times its waves' height: the lit, hazed and
// fogged surface at the bottom of the waves, and what their crest adds to it.
varying vec3 trough;
varying vec3 swell;

void main() {
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    vec3 worldPosition = (mat4(c1, c2, c3, c4) * eye).xyz;
    vec3 n = normalize(mat3(c1.xyz, c2.xyz, c3.xyz) * (gl_NormalMatrix * gl_Normal));
    vec3 sun = normalize(gl_LightSource[1].position.xyz);
    float light = 0.55 + 0.6 * max(dot(n, sun), 0.0);
    vec3 toEye = c4.xyz - worldPosition;
    float distance = length(toEye);
    float haze = clamp(1.0 - exp(-distance * gl_Fog.density * 0.25), 0.0, 0.6);
    float horizon = smoothstep(sky_size * 0.25, sky_size * 0.9, length(toEye.xz));
    float cloud = clamp((1.0 - exp(-distance / cfog_distance)) * max(cfog_factor, 0.3 * cfog_low_factor), 0.0, 1.0);

    phases = vec2(worldPosition.x * 0.0011 + sin(worldPosition.z * 0.0007) * 3.0,
                  worldPosition.z * 0.006 + worldPosition.x * 0.0035) * 0.15915494 + 0.25;
    float heightShade = clamp((worldPosition.y + 1000.0) / 400.0, 0.0, 1.0) * 0.6;

    // The haze, the horizon and the cloud fog laid one over the other on the lit surface.
    vec3 bottom = gl_LightSource[2].ambient.rgb;
    vec3 middle = gl_LightSource[1].ambient.rgb;
    float keep = light * (1.0 - haze) * (1.0 - horizon) * (1.0 - cloud);
    vec3 veil = ((middle * 0.95 * haze) * (1.0 - horizon) + mix(middle, bottom, 0.35) * horizon) * (1.0 - cloud)
         + cfog_colour * cloud;
    // Deep orange-brown in the troughs, lit amber on the crests. The height shading (at most
    // 0.6) and the waves (at most 0.3 and 0.1) never take the mix between them past 1.
    vec3 deep = bottom * vec3(0.55, 0.5, 0.45) + vec3(0.08, 0.03, 0.0);
    vec3 crest = mix(bottom, middle, 0.55) + vec3(0.06, 0.04, 0.0);
    swell = (crest - deep) * keep;
    trough = deep * keep + swell * heightShade + veil;
    gl_Position = gl_ProjectionMatrix * eye;
}
