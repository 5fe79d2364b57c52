#version 110
uniform sampler2D picture;

varying vec2 picture_position;

void main() {
    gl_FragColor = texture2D(picture, picture_position);
}
