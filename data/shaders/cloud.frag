#version 110
// Acid cloud: an orange-brown surface, its crests lit by the sun and its troughs dark, rolling
// in long swells, and melting into the horizon long before the edge of the sky.
uniform vec4 c4;
uniform float sky_size;
uniform float cfog_distance;
uniform float cfog_factor;
uniform float cfog_low_factor;
uniform vec3 cfog_colour;

varying vec3 worldPosition;
varying vec3 worldNormal;

void main() {
    vec3 n = normalize(worldNormal);
    vec3 sun = normalize(gl_LightSource[1].position.xyz);
    vec3 bottom = gl_LightSource[2].ambient.rgb;
    vec3 middle = gl_LightSource[1].ambient.rgb;
    float swell = sin(worldPosition.x * 0.0011 + sin(worldPosition.z * 0.0007) * 3.0) * 0.5 + 0.5;
    float ripple = sin(worldPosition.z * 0.006 + worldPosition.x * 0.0035) * 0.5 + 0.5;
    vec3 deep = bottom * vec3(0.55, 0.5, 0.45) + vec3(0.08, 0.03, 0.0);
    vec3 crest = mix(bottom, middle, 0.55) + vec3(0.06, 0.04, 0.0);
    float height = clamp((worldPosition.y + 1000.0) / 400.0, 0.0, 1.0);
    vec3 base = mix(deep, crest, clamp(height * 0.6 + swell * 0.3 + ripple * 0.1, 0.0, 1.0));
    float diffuse = max(dot(n, sun), 0.0);
    vec3 lit = base * (0.55 + 0.6 * diffuse);

    vec3 toEye = c4.xyz - worldPosition;
    float distance = length(toEye);
    float horizontal = length(toEye.xz);
    float haze = 1.0 - exp(-distance * gl_Fog.density * 0.25);
    lit = mix(lit, middle * 0.95, clamp(haze, 0.0, 0.6));
    lit = mix(lit, mix(middle, bottom, 0.35), smoothstep(sky_size * 0.25, sky_size * 0.9, horizontal));
    float cloud = (1.0 - exp(-distance / cfog_distance)) * max(cfog_factor, 0.3 * cfog_low_factor);
    lit = mix(lit, cfog_colour, clamp(cloud, 0.0, 1.0));
    gl_FragColor = vec4(lit, 1.0);
}
