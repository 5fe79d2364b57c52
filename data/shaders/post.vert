#version 110
// The post pass draws a grid in window pixels; its clip position is where on the screen a
// corner lies, from which the fragment shader finds what to sample.
varying vec2 screen;

void main() {
    gl_Position = ftransform();
    screen = gl_Position.xy / gl_Position.w;
}
