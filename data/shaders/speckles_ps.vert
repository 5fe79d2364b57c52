#version 110
// Dust motes round the camera, in the current colour; nearer motes are drawn larger. Drawn as
// point sprites, whose coordinates then replace gl_TexCoord[0], or as smooth points, which
// leave it at the disc's middle.
uniform vec4 c1;
uniform vec4 c2;
uniform vec4 c3;
uniform vec4 c4;
// Beyond this the game found that no mote of the colour's alpha can change a pixel.
uniform float shown_reach;
// The picture's size in pixels, and the rectangles of it (left, bottom, right, top) that never
// reach the window; an unused one is empty.
uniform vec2 picture_size;
uniform vec4 hidden_areas[3];

varying vec4 colour;

void main() {
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    float distance = length(eye.xyz);
    vec3 world = (mat4(c1, c2, c3, c4) * eye).xyz;
    colour = gl_Color;
    // Motes right at the camera would fill the screen: they fade in from 3 m.
    colour.a *= clamp((distance - 3.0) / 10.0, 0.0, 1.0) * (world.y < -900.0 ? 0.5 : 1.0);
    // The fog, the same over the whole mote; and out from 450 m, where a mote changes a pixel
    // by a level or two at most, it fades to nothing at 600 m (the game's speckleReach).
    colour.a *= exp(-distance * gl_Fog.density) * clamp((600.0 - distance) / 150.0, 0.0, 1.0);
    // Far motes shrink with their distance as near ones grow, down to a few pixels: a mote a
    // fog length away adds little but its cost.
    gl_PointSize = gl_Point.size * clamp(90.0 / max(distance, 1.0), 0.15, 2.5);
    gl_TexCoord[0] = vec4(0.5, 0.5, 0.0, 1.0);
    vec4 position = gl_ProjectionMatrix * eye;
    // The mote's square in the picture's pixels, with a pixel to spare for the rounding of its
    // edge: wholly within a hidden area, nothing of it would reach the window.
    vec2 at = (position.xy / position.w * 0.5 + 0.5) * picture_size;
    float halfWidth = gl_PointSize * 0.5 + 1.0;
    bool hidden = false;
    for (int k = 0; k < 3; ++k) {
        vec4 area = hidden_areas[k];
        hidden = hidden || (at.x - halfWidth >= area.x && at.x + halfWidth <= area.z && at.y - halfWidth >= area.y &&
                            at.y + halfWidth <= area.w);
    }
    // Beyond, or hidden, the mote is put outside the view, where the driver drops it before
    // setting it up.
    bool shown = distance < min(shown_reach, 600.0) && !(position.w > 0.0 && hidden);
    gl_Position = shown ? position : vec4(2.0, 2.0, 2.0, 1.0);
}
