#version 110
// Only the picture, texel for texel: a program that does no more is what the software renderer
// copies fastest. The alpha the scene left goes with it; the pass draws without blending, and
// nothing reads the window's alpha (which it mostly does not have). Replacing the alpha by 1
// here would make that copy swap red and blue. Tunnel vision is laid over it afterwards.
uniform sampler2D picture;

varying vec2 picture_position;

void main() {
    gl_FragColor = texture2D(picture, picture_position);
}
