#version 110
// Rock and grass: vertex colours broken up by the tiled grit detail and a slow variation of
// their own, lit by the sky, the sun and the glow below, fading into haze and cloud.
uniform sampler2D grit;
uniform vec3 cfog_colour;

varying vec3 worldNormal;
varying vec3 base;
varying vec3 skyLit;
varying vec2 detailCoordinates;
varying float haze;
varying float sink;
varying float cloud;

void main() {
    vec3 n = normalize(worldNormal);
    vec3 sun = gl_LightSource[1].position.xyz;
    float grain = dot(texture2D(grit, detailCoordinates).rgb, vec3(0.3333));
    // A missing detail image reads black: keep the surface at its plain colour then.
    grain = grain < 0.004 ? 0.5 : grain;
    float diffuse = max(dot(n, sun), 0.0);
    vec3 lit = base * (0.7 + 0.6 * grain) * (skyLit + vec3(1.0, 0.86, 0.62) * diffuse * 0.62);

    lit = mix(lit, gl_LightSource[1].ambient.rgb * 0.95, haze);
    lit = mix(lit, gl_LightSource[2].ambient.rgb * 0.7, sink);
    lit = mix(lit, cfog_colour, cloud);
    gl_FragColor = vec4(lit, 1.0);
}
