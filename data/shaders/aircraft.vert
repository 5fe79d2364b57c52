#version 110
// Aircraft, rockets, wheels, turrets and waypoint markers. The fixed-function modelview takes
// model points to the eye; c1..c4 (the camera's frame) take eye points on to the world, where
// the sun, the sky light and the cloud fog live.
uniform vec4 c1;
uniform vec4 c2;
uniform vec4 c3;
uniform vec4 c4;
uniform vec3 tint;
uniform float explosion_distance;

varying vec3 worldPosition;
varying vec3 worldNormal;
varying vec4 colour;

void main() {
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    vec3 eyeNormal = normalize(gl_NormalMatrix * gl_Normal);
    // An aircraft blowing apart: every face flies out along its normal.
    eye.xyz += eyeNormal * explosion_distance;
    mat4 cameraToWorld = mat4(c1, c2, c3, c4);
    worldPosition = (cameraToWorld * eye).xyz;
    worldNormal = mat3(c1.xyz, c2.xyz, c3.xyz) * eyeNormal;
    colour = vec4(gl_Color.rgb * tint, gl_Color.a);
    gl_Position = gl_ProjectionMatrix * eye;
}
