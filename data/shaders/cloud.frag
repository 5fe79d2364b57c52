#version 110
// Acid cloud: an orange-brown surface, its crests lit by the sun and its troughs dark, rolling
// in long swells, and melting into the horizon long before the edge of the sky.
varying vec2 phases;
varying vec3 trough;
varying vec3 swell;

// 0.5 + 0.5 sin of each phase, to within 0.01: a triangle wave rounded by smoothstep's cubic,
// which costs the software renderer a fraction of a sine.
vec2 waves(vec2 turns) {
    vec2 t = 1.0 - abs(fract(turns) * 2.0 - 1.0);
    return t * t * (3.0 - 2.0 * t);
}

void main() {
    vec2 wave = waves(phases);
    gl_FragColor = vec4(trough + swell * (wave.x * 0.3 + wave.y * 0.1), 1.0);
}
