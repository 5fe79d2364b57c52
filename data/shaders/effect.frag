#version 110
// Smooth points are round already; lines and meshes take their vertex colour, fogged already.
varying vec4 colour;

void main() {
    gl_FragColor = colour;
}
