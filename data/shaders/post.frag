#version 110
// The re-mapped picture, its rim darkened under tunnel vision. The picture is opaque whatever
// alpha the scene left in it.
uniform sampler2D picture;
uniform float tunnel_vision;

varying vec2 picture_position;
varying float rim;

void main() {
    vec3 colour = texture2D(picture, picture_position).rgb;
    float tunnel = 1.0 - tunnel_vision * smoothstep(1.1 - tunnel_vision, 1.25, rim);
    gl_FragColor = vec4(colour * clamp(tunnel, 0.0, 1.0), 1.0);
}
