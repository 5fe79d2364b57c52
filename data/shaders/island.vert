#version 110
// Floating islands: as the aircraft program, plus texture coordinates taken from the world
// position when auto_texture is set, so the rock detail tiles without authored coordinates.
// Everything that changes slowly across a surface is worked out here, once a vertex: the colour
// patches (hundreds of metres long, against triangles of a few dozen), the sky light from the
// normal's tilt, the sinking into the glow below, the haze and the cloud fog.
uniform vec4 c1;
uniform vec4 c2;
uniform vec4 c3;
uniform vec4 c4;
uniform int auto_texture;
uniform float cfog_distance;
uniform float cfog_factor;
uniform float cfog_low_factor;

varying vec3 worldNormal;
// The vertex colour with its patches, and the sky's light on it.
varying vec3 base;
varying vec3 skyLit;
varying vec2 detailCoordinates;
varying float haze;
varying float sink;
varying float cloud;

vec3 skyLight(vec3 n) {
    vec3 top = gl_LightSource[0].ambient.rgb;
    vec3 middle = gl_LightSource[1].ambient.rgb;
    vec3 bottom = gl_LightSource[2].ambient.rgb;
    return n.y > 0.0 ? mix(middle, top, n.y) : mix(middle, bottom, -n.y);
}

void main() {
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    mat4 cameraToWorld = mat4(c1, c2, c3, c4);
    vec3 worldPosition = (cameraToWorld * eye).xyz;
    worldNormal = mat3(c1.xyz, c2.xyz, c3.xyz) * normalize(gl_NormalMatrix * gl_Normal);
    if (auto_texture == 1) {
        // Project along the axis the surface faces least, so cliffs are not smeared.
        vec3 n = abs(worldNormal);
        vec2 st = n.y > 0.6 ? worldPosition.xz : (n.x > n.z ? worldPosition.zy : worldPosition.xy);
        detailCoordinates = st / 24.0;
    } else {
        detailCoordinates = gl_MultiTexCoord0.st;
    }
    float patches = 0.5 + 0.25 * sin(worldPosition.x * 0.013 + sin(worldPosition.z * 0.021) * 2.0)
                  + 0.25 * sin(worldPosition.z * 0.017 + worldPosition.y * 0.03);
    base = gl_Color.rgb * (0.88 + 0.24 * patches);
    skyLit = skyLight(normalize(worldNormal)) * 0.45;
    sink = clamp((-700.0 - worldPosition.y) / 1400.0, 0.0, 1.0);
    float distance = length(c4.xyz - worldPosition);
    haze = clamp(1.0 - exp(-distance * gl_Fog.density * 0.6), 0.0, 1.0);
    cloud = (1.0 - exp(-distance / cfog_distance)) * max(cfog_factor, 0.5 * cfog_low_factor);
    cloud = clamp(cloud, 0.0, 1.0);
    gl_Position = gl_ProjectionMatrix * eye;
}
