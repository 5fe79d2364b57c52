#version 110
// Smooth points are round already; lines and meshes take their vertex colour. The fog fades
// glows with distance, into the cloud when the camera is in it.
uniform int setup_for_particles;
uniform float cfog_distance;
uniform float cfog_factor;
uniform float cfog_low_factor;
uniform vec3 cfog_colour;

varying vec4 colour;
varying float distance;
varying float softness;

void main() {
    float fog = exp(-distance * gl_Fog.density);
    float cloud = (1.0 - exp(-distance / cfog_distance)) * max(cfog_factor, 0.5 * cfog_low_factor);
    vec3 rgb = mix(colour.rgb, cfog_colour, clamp(cloud, 0.0, 1.0) * 0.7);
    float a = colour.a * fog * (setup_for_particles == 2 ? 1.0 - 0.3 * softness : 1.0);
    gl_FragColor = vec4(rgb, a);
}
