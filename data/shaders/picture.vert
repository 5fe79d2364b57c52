#version 110
// A picture laid flat on the screen, its texels fetched as they are: no colour to multiply,
// no fog, no light. A program that does no more than fetch is what the software renderer draws
// fastest.
varying vec2 picture_position;

void main() {
    gl_Position = ftransform();
    picture_position = gl_MultiTexCoord0.xy;
}
