#version 110
// Rock and grass: vertex colours broken up by the tiled grit detail and a slow variation of
// their own, lit by the sky, the sun and the glow below, fading into haze and cloud.
uniform sampler2D grit;
uniform vec3 cfog_colour;

varying vec3 worldPosition;
varying vec3 worldNormal;
varying vec4 colour;
varying vec2 detailCoordinates;
varying float haze;
varying float cloud;

vec3 skyLight(vec3 n) {
    vec3 top = gl_LightSource[0].ambient.rgb;
    vec3 middle = gl_LightSource[1].ambient.rgb;
    vec3 bottom = gl_LightSource[2].ambient.rgb;
    return n.y > 0.0 ? mix(middle, top, n.y) : mix(middle, bottom, -n.y);
}

void main() {
    vec3 n = normalize(worldNormal);
    vec3 sun = normalize(gl_LightSource[1].position.xyz);
    float grain = dot(texture2D(grit, detailCoordinates).rgb, vec3(0.3333));
    // A missing detail image reads black: keep the surface at its plain colour then.
    grain = grain < 0.004 ? 0.5 : grain;
    float patches = 0.5 + 0.25 * sin(worldPosition.x * 0.013 + sin(worldPosition.z * 0.021) * 2.0)
                  + 0.25 * sin(worldPosition.z * 0.017 + worldPosition.y * 0.03);
    vec3 base = colour.rgb * (0.7 + 0.6 * grain) * (0.88 + 0.24 * patches);
    float diffuse = max(dot(n, sun), 0.0);
    vec3 lit = base * (skyLight(n) * 0.45 + vec3(1.0, 0.86, 0.62) * diffuse * 0.62);

    lit = mix(lit, gl_LightSource[1].ambient.rgb * 0.95, haze);
    float sink = clamp((-700.0 - worldPosition.y) / 1400.0, 0.0, 1.0);
    lit = mix(lit, gl_LightSource[2].ambient.rgb * 0.7, sink);
    lit = mix(lit, cfog_colour, cloud);
    gl_FragColor = vec4(lit, 1.0);
}
