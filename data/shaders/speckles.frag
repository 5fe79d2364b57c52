#version 110
// A round mote as a smooth point draws it: whole to half a pixel inside its edge, fading out to
// half a pixel outside.
varying vec4 colour;
varying float halfSize;

void main() {
    float r = length(gl_TexCoord[0].st - vec2(0.5)) * 2.0;
    float cover = clamp(halfSize * (1.0 - r), 0.0, 1.0);
    gl_FragColor = vec4(colour.rgb, colour.a * cover);
}
