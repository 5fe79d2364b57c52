#version 110
// Floating islands: as the aircraft program, plus texture coordinates taken from the world
// position when auto_texture is set, so the rock detail tiles without authored coordinates.
uniform vec4 c1;
uniform vec4 c2;
uniform vec4 c3;
uniform vec4 c4;
uniform int auto_texture;
uniform float cfog_distance;
uniform float cfog_factor;
uniform float cfog_low_factor;

varying vec3 worldPosition;
varying vec3 worldNormal;
varying vec4 colour;
varying vec2 detailCoordinates;
// The haze and the cloud fog change only slowly with distance: once a vertex.
varying float haze;
varying float cloud;

void main() {
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    mat4 cameraToWorld = mat4(c1, c2, c3, c4);
    worldPosition = (cameraToWorld * eye).xyz;
    worldNormal = mat3(c1.xyz, c2.xyz, c3.xyz) * normalize(gl_NormalMatrix * gl_Normal);
    colour = gl_Color;
    if (auto_texture == 1) {
        // Project along the axis the surface faces least, so cliffs are not smeared.
        vec3 n = abs(worldNormal);
        vec2 st = n.y > 0.6 ? worldPosition.xz : (n.x > n.z ? worldPosition.zy : worldPosition.xy);
        detailCoordinates = st / 24.0;
    } else {
        detailCoordinates = gl_MultiTexCoord0.st;
    }
    float distance = length(c4.xyz - worldPosition);
    haze = clamp(1.0 - exp(-distance * gl_Fog.density * 0.6), 0.0, 1.0);
    cloud = (1.0 - exp(-distance / cfog_distance)) * max(cfog_factor, 0.5 * cfog_low_factor);
    cloud = clamp(cloud, 0.0, 1.0);
    gl_Position = gl_ProjectionMatrix * eye;
}
