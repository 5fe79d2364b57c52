#version 110
// A round mote as the software renderer draws a smooth point, so that a point sprite (which it
// draws several times faster) looks the same: every pixel whose middle lies inside the disc, at
// full strength, and none outside. A smooth point's coordinates stay at the middle, and the
// driver rounds it itself.
varying vec4 colour;

void main() {
    vec2 p = gl_TexCoord[0].st * 2.0 - 1.0;
    gl_FragColor = vec4(colour.rgb, dot(p, p) < 1.0 ? colour.a : 0.0);
}
