#version 110
// The cloud sea: a height map already in world coordinates.
uniform vec4 c1;
uniform vec4 c2;
uniform vec4 c3;
uniform vec4 c4;

varying vec3 worldPosition;
varying vec3 worldNormal;

void main() {
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    worldPosition = (mat4(c1, c2, c3, c4) * eye).xyz;
    worldNormal = mat3(c1.xyz, c2.xyz, c3.xyz) * normalize(gl_NormalMatrix * gl_Normal);
    gl_Position = gl_ProjectionMatrix * eye;
}
