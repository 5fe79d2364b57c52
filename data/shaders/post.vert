#version 110
// The panoramic re-mapping of the off-screen picture. Along each axis the window's distance
// from the middle follows tan (x b) / tan b, b three quarters of the half view angle, rather
// than the flat picture's tangent, so that a wide view is not stretched at its edges: the
// middle is magnified a little, the rim drawn in, and the window's edges and corners show the
// picture's own. It is worked out here, once a point of the pass's grid; and since s follows x
// alone and t y alone, each cell of the grid is an affine copy of part of the picture, which
// the software renderer lays down as a plain rectangle. Tunnel vision narrows the view as well
// as darkening its rim (which is drawn over the picture afterwards).
uniform float s_max;
uniform float t_max;
uniform float aspect_ratio;
uniform float vertical_fov;
uniform vec2 texture_centre;
uniform vec2 texture_scale;
uniform float tunnel_vision;

varying vec2 picture_position;

void main() {
    gl_Position = ftransform();
    vec2 screen = gl_Position.xy / gl_Position.w;
    float bend = 0.75 * vertical_fov;
    // The flat picture's tangent coordinates of the direction this point now shows.
    vec2 tangent = vec2(aspect_ratio, 1.0) * tan(vertical_fov) * (1.0 - 0.15 * tunnel_vision)
                   * vec2(tan(screen.x * bend), tan(screen.y * bend)) / tan(bend);
    picture_position = clamp(texture_centre + texture_scale * tangent, vec2(0.0), vec2(s_max, t_max));
}
