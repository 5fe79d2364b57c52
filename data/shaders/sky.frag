#version 110
// The smooth sky from the vertices, and on it the bright band along the horizon and the sun's
// small disc, veiled as the sky is.
varying vec3 direction;
varying vec3 sun;
varying vec3 colour;
varying float sunStrength;
varying float band;

void main() {
    vec3 d = normalize(direction);
    float toward = max(dot(d, sun), 0.0);
    vec3 glow = vec3(1.0, 0.78, 0.45) * (exp(-abs(d.y) * 9.0) * band);
    // The disc is pow (toward, 400), to within 0.001 wherever it shows, for one logarithm less.
    gl_FragColor = vec4(colour + glow + vec3(1.0, 0.8, 0.5) * (exp(400.0 * toward - 400.0) * sunStrength), 1.0);
}
