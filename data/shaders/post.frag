#version 110
// Only the picture, opaque whatever alpha the scene left in it: a program that does no more is
// what the software renderer copies fastest. Tunnel vision is laid over it afterwards.
uniform sampler2D picture;

varying vec2 picture_position;

void main() {
    gl_FragColor = vec4(texture2D(picture, picture_position).rgb, 1.0);
}
