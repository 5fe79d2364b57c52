#version 110
// The sky sphere, 50 km round the camera: only its direction from the observer matters. A
// sunset that never ends: pale gold overhead, a bright band at the horizon, burnt orange
// towards the cloud sea, and a low sun with a wide glow. The three colours are the ambient
// colours of lights 0, 1 and 2, so the console's `colour` and lightning flashes reach the sky.
// Everything smooth is worked out here, once a vertex; the sun's disc and the bright band on
// the horizon, too narrow for the sphere's rings, are left to each pixel.
uniform vec4 c1;
uniform vec4 c2;
uniform vec4 c3;
uniform vec4 c4;
uniform vec3 observer_position;
uniform float gradient_above_horizon;
uniform float gradient_below_horizon;
uniform float cfog_distance;
uniform float cfog_factor;
uniform float cfog_low_factor;
uniform vec3 cfog_colour;

varying vec3 direction;
varying vec3 sun;
varying vec3 colour;
varying float sunStrength;
varying float band;

void main() {
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    vec3 world = (mat4(c1, c2, c3, c4) * eye).xyz;
    direction = normalize(world - observer_position);
    vec3 top = gl_LightSource[0].ambient.rgb;
    vec3 middle = gl_LightSource[1].ambient.rgb;
    vec3 bottom = gl_LightSource[2].ambient.rgb;
    float e = direction.y;
    sun = normalize(gl_LightSource[1].position.xyz);
    if (e >= 0.0) {
        float t = clamp(e / gradient_above_horizon, 0.0, 1.0);
        // Pale and bright along the horizon, deepening to amber gold overhead.
        colour = mix(middle * 1.12, top * vec3(0.86, 0.74, 0.5), pow(t, 0.55));
    } else {
        float t = clamp(e / gradient_below_horizon, 0.0, 1.0);
        colour = mix(middle * 1.05, bottom * 0.75, pow(t, 0.4));
    }
    // A band of light on the horizon, strongest on the sun's side.
    vec2 flat = normalize(direction.xz + vec2(1e-5));
    vec2 sunFlat = normalize(sun.xz + vec2(1e-5));
    float sunSide = 0.5 + 0.5 * dot(flat, sunFlat);
    float toward = max(dot(direction, sun), 0.0);
    colour += vec3(1.0, 0.8, 0.5) * pow(toward, 8.0) * 0.25;
    // The sky counts as 2 km away for the cloud fog.
    float veil = (1.0 - exp(-2000.0 / cfog_distance)) * max(cfog_factor, cfog_low_factor * 0.4);
    veil = clamp(veil, 0.0, 1.0);
    colour = mix(colour, cfog_colour, veil);
    sunStrength = 0.9 * (1.0 - veil);
    band = (0.08 + 0.16 * sunSide) * (1.0 - veil);
    // The sky that the cloud sea hides is clipped away by a plane given in eye coordinates.
    gl_ClipVertex = eye;
    gl_Position = ftransform();
}
