#version 110
// Everything that glows or is see-through: lines (trails, lightning, tracers, gates, sparks)
// and the exhaust glow with setup_for_particles 0, fixed-size points with 1 (tracer heads,
// spark tips), and the particle pool with 2, whose normal carries (size in metres, fade, shape).
// The fog and the cloud's veil are worked out here, once a vertex: a point has one distance
// anyway, and along a line or a glow's few metres they change far less than a level of 255,
// while the software renderer would pay two exponentials for every pixel.
uniform vec4 c1;
uniform vec4 c2;
uniform vec4 c3;
uniform vec4 c4;
uniform float alpha_scale;
uniform float pixels_per_degree;
uniform int setup_for_particles;
uniform float cfog_distance;
uniform float cfog_factor;
uniform float cfog_low_factor;
uniform vec3 cfog_colour;

varying vec4 colour;

void main() {
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    float distance = length(eye.xyz);
    colour = gl_Color;
    colour.a *= alpha_scale;
    float softness = 0.0;
    float fade = 1.0;
    gl_PointSize = gl_Point.size;
    if (setup_for_particles == 2) {
        float size = gl_Normal.x;
        fade = gl_Normal.y;
        // 57.3 degrees per radian: the point's angular size times the screen's pixels per degree.
        float pixels = size / max(distance, 0.5) * 57.2958 * pixels_per_degree;
        // Smoke within a few metres of the eye thins away: seen from the cockpit the guns'
        // smoke, half-metre puffs ten to a shot drifting back from three metres ahead, would
        // pile up into opaque discs a sixth of the screen across.
        float near = smoothstep(3.0, 15.0, distance);
        colour.a *= clamp(fade, 0.0, 1.0) * near;
        softness = clamp(gl_Normal.z, 0.0, 1.0);
        // A spent particle is shrunk away rather than drawn, however large it has grown, and
        // so is one too near to be seen.
        if (near <= 0.0) fade = 0.0;
        gl_PointSize = fade > 0.0 ? clamp(pixels, 1.0, 256.0) : 0.0;
    } else if (setup_for_particles == 1) {
        softness = 1.0;
    }
    vec3 world = (mat4(c1, c2, c3, c4) * eye).xyz;
    // Glows deep in the cloud sea dim with it.
    colour.a *= 1.0 - clamp((-900.0 - world.y) / 1500.0, 0.0, 0.8);
    // The fog fades glows with distance, into the cloud when the camera is in it.
    float fog = exp(-distance * gl_Fog.density);
    float cloud = (1.0 - exp(-distance / cfog_distance)) * max(cfog_factor, 0.5 * cfog_low_factor);
    colour.rgb = mix(colour.rgb, cfog_colour, clamp(cloud, 0.0, 1.0) * 0.7);
    colour.a *= fog * (setup_for_particles == 2 ? 1.0 - 0.3 * softness : 1.0);
    gl_TexCoord[0] = vec4(0.5, 0.5, 0.0, 1.0);
    gl_Position = gl_ProjectionMatrix * eye;
    // A spent or never used slot lands beyond the far plane: clipped, not even a pixel is drawn.
    if (setup_for_particles == 2 && fade <= 0.0) gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
}
