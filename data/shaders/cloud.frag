#version 110
// Acid cloud: an orange-brown surface, its crests lit by the sun and its troughs dark, rolling
// in long swells, and melting into the horizon long before the edge of the sky.
varying vec2 phases;
varying float heightShade;
varying float keep;
varying vec3 veil;

// 0.5 + 0.5 sin of each phase, to within 0.01: a triangle wave rounded by smoothstep's cubic,
// which costs the software renderer a fraction of a sine.
vec2 waves(vec2 turns) {
    vec2 t = 1.0 - abs(fract(turns) * 2.0 - 1.0);
    return t * t * (3.0 - 2.0 * t);
}

void main() {
    vec3 bottom = gl_LightSource[2].ambient.rgb;
    vec3 middle = gl_LightSource[1].ambient.rgb;
    vec2 wave = waves(phases);
    vec3 deep = bottom * vec3(0.55, 0.5, 0.45) + vec3(0.08, 0.03, 0.0);
    vec3 crest = mix(bottom, middle, 0.55) + vec3(0.06, 0.04, 0.0);
    vec3 base = mix(deep, crest, clamp(heightShade + wave.x * 0.3 + wave.y * 0.1, 0.0, 1.0));
    gl_FragColor = vec4(base * keep + veil, 1.0);
}
