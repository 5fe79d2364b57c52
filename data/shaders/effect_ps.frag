#version 110
// Point-sprite variant: the sprite's coordinates give a soft round puff (shape 1) or a harder
// disc (shape 0) without depending on an image.
uniform int setup_for_particles;
uniform float cfog_distance;
uniform float cfog_factor;
uniform float cfog_low_factor;
uniform vec3 cfog_colour;

varying vec4 colour;
varying float distance;
varying float softness;

void main() {
    float shape = 1.0;
    if (setup_for_particles != 0) {
        float r = length(gl_TexCoord[0].st - vec2(0.5)) * 2.0;
        shape = 1.0 - smoothstep(mix(0.8, 0.0, softness), 1.0, r);
    }
    float fog = exp(-distance * gl_Fog.density);
    float cloud = (1.0 - exp(-distance / cfog_distance)) * max(cfog_factor, 0.5 * cfog_low_factor);
    vec3 rgb = mix(colour.rgb, cfog_colour, clamp(cloud, 0.0, 1.0) * 0.7);
    gl_FragColor = vec4(rgb, colour.a * fog * shape);
}
