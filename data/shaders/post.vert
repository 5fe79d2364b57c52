#version 110
// Re-maps the off-screen picture: as tunnel vision closes in, the middle of the view is
// magnified and the rim kept, so the view narrows; with none the picture is passed as it is
// (the view then skips the pass). The pass draws a fine grid in window pixels and the
// re-mapping is smooth, so it is worked out here, once a grid point, and each pixel only
// samples the picture: at 1280 by 800 that is a million fewer tangents a frame for the
// software renderer.
uniform float s_max;
uniform float t_max;
uniform float aspect_ratio;
uniform float vertical_fov;
uniform vec2 texture_centre;
uniform vec2 texture_scale;
uniform float tunnel_vision;

varying vec2 picture_position;
varying float rim;

void main() {
    gl_Position = ftransform();
    vec2 screen = gl_Position.xy / gl_Position.w;
    // Rectilinear tangent coordinates of this point's view direction...
    float t = tan(vertical_fov);
    vec2 tangent = screen * vec2(aspect_ratio * t, t);
    // ...compressed towards the middle, exact at the left and right edges, fully from half
    // tunnel vision on.
    vec2 unit = screen * vec2(1.0, 1.0 / aspect_ratio);
    float k = 0.12 * clamp(2.0 * tunnel_vision, 0.0, 1.0);
    tangent *= (1.0 - k) + k * dot(unit, unit);
    vec2 st = texture_centre + texture_scale * tangent;
    picture_position = clamp(st, vec2(0.001), vec2(s_max, t_max) - vec2(0.001));
    rim = length(screen * vec2(1.0, 0.8));
}
