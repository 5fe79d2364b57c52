#version 110
// Painted metal under a low sun: sky light from above, the orange glow of the cloud sea from
// below, a warm sun with a hard highlight, then haze and cloud fog.
uniform vec4 c4;
uniform float alpha;
uniform float cfog_distance;
uniform float cfog_factor;
uniform float cfog_low_factor;
uniform vec3 cfog_colour;

varying vec3 worldPosition;
varying vec3 worldNormal;
varying vec4 colour;

vec3 skyLight(vec3 n) {
    vec3 top = gl_LightSource[0].ambient.rgb;
    vec3 middle = gl_LightSource[1].ambient.rgb;
    vec3 bottom = gl_LightSource[2].ambient.rgb;
    return n.y > 0.0 ? mix(middle, top, n.y) : mix(middle, bottom, -n.y);
}

// Screen-door transparency: translucent parts (propeller discs) and an aircraft fading out in
// its explosion drop a pattern of pixels instead of blending, so they need no sorting and the
// sky drawn after them still shows through.
bool screenDoor(float a) {
    vec2 cell = mod(floor(gl_FragCoord.xy), 4.0);
    float threshold = (mod(cell.x * 2.0 + cell.y * 3.0, 4.0) * 4.0 + mod(cell.x + cell.y * 2.0, 4.0) + 0.5) / 16.0;
    return a < threshold;
}

void main() {
    float a = colour.a * alpha;
    if (a < 0.995 && screenDoor(a)) discard;
    vec3 n = normalize(worldNormal);
    vec3 sun = normalize(gl_LightSource[1].position.xyz);
    vec3 toEye = normalize(c4.xyz - worldPosition);
    float diffuse = max(dot(n, sun), 0.0);
    float highlight = pow(max(dot(n, normalize(sun + toEye)), 0.0), 48.0) * 0.45;
    vec3 sunColour = vec3(1.0, 0.86, 0.62);
    vec3 lit = colour.rgb * (skyLight(n) * 0.5 + sunColour * diffuse * 0.62) + sunColour * highlight * diffuse;

    float distance = length(c4.xyz - worldPosition);
    float haze = 1.0 - exp(-distance * gl_Fog.density * 0.6);
    vec3 hazeColour = gl_LightSource[1].ambient.rgb * 0.95;
    lit = mix(lit, hazeColour, clamp(haze, 0.0, 1.0));
    // Deep below, everything sinks into the glow of the cloud sea.
    float sink = clamp((-700.0 - worldPosition.y) / 1400.0, 0.0, 1.0);
    lit = mix(lit, gl_LightSource[2].ambient.rgb * 0.7, sink);
    float cloud = (1.0 - exp(-distance / cfog_distance)) * max(cfog_factor, 0.5 * cfog_low_factor);
    lit = mix(lit, cfog_colour, clamp(cloud, 0.0, 1.0));
    gl_FragColor = vec4(lit, 1.0);
}
