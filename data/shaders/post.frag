#version 110
// Re-maps the off-screen picture: the middle of the view is magnified a little and the rim
// kept, which eases the stretching of a wide field of view at the sides; the rim darkens
// under tunnel vision. The picture is opaque whatever alpha the scene left in it.
uniform sampler2D picture;
uniform float s_max;
uniform float t_max;
uniform float aspect_ratio;
uniform float vertical_fov;
uniform vec2 texture_centre;
uniform vec2 texture_scale;
uniform float tunnel_vision;

varying vec2 screen;

void main() {
    // Rectilinear tangent coordinates of this pixel's view direction...
    float t = tan(vertical_fov);
    vec2 tangent = screen * vec2(aspect_ratio * t, t);
    // ...compressed towards the middle, exact at the left and right edges.
    vec2 unit = screen * vec2(1.0, 1.0 / aspect_ratio);
    float k = 0.12;
    tangent *= (1.0 - k) + k * dot(unit, unit);
    vec2 st = texture_centre + texture_scale * tangent;
    st = clamp(st, vec2(0.001), vec2(s_max, t_max) - vec2(0.001));
    vec3 colour = texture2D(picture, st).rgb;
    float rim = length(screen * vec2(1.0, 0.8));
    float tunnel = 1.0 - tunnel_vision * smoothstep(1.1 - tunnel_vision, 1.25, rim);
    gl_FragColor = vec4(colour * clamp(tunnel, 0.0, 1.0), 1.0);
}
