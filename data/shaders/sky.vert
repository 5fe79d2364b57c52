#version 110
// The sky sphere, 50 km round the camera: only its direction from the observer matters.
uniform vec4 c1;
uniform vec4 c2;
uniform vec4 c3;
uniform vec4 c4;

varying vec3 worldPosition;

void main() {
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    worldPosition = (mat4(c1, c2, c3, c4) * eye).xyz;
    gl_Position = ftransform();
}
