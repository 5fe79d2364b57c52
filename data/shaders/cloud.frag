#version 110
// Acid cloud: an orange-brown surface, its crests lit by the sun and its troughs dark, rolling
// in long swells, and melting into the horizon long before the edge of the sky.
uniform vec3 cfog_colour;

varying vec3 worldPosition;
varying float light;
varying float haze;
varying float horizon;
varying float cloud;

void main() {
    vec3 bottom = gl_LightSource[2].ambient.rgb;
    vec3 middle = gl_LightSource[1].ambient.rgb;
    float swell = sin(worldPosition.x * 0.0011 + sin(worldPosition.z * 0.0007) * 3.0) * 0.5 + 0.5;
    float ripple = sin(worldPosition.z * 0.006 + worldPosition.x * 0.0035) * 0.5 + 0.5;
    vec3 deep = bottom * vec3(0.55, 0.5, 0.45) + vec3(0.08, 0.03, 0.0);
    vec3 crest = mix(bottom, middle, 0.55) + vec3(0.06, 0.04, 0.0);
    float height = clamp((worldPosition.y + 1000.0) / 400.0, 0.0, 1.0);
    vec3 base = mix(deep, crest, clamp(height * 0.6 + swell * 0.3 + ripple * 0.1, 0.0, 1.0));
    vec3 lit = base * light;
    lit = mix(lit, middle * 0.95, haze);
    lit = mix(lit, mix(middle, bottom, 0.35), horizon);
    lit = mix(lit, cfog_colour, cloud);
    gl_FragColor = vec4(lit, 1.0);
}
