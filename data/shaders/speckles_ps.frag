#version 110
// Point-sprite variant: soft round motes from the sprite coordinates.
varying vec4 colour;

void main() {
    float r = length(gl_TexCoord[0].st - vec2(0.5)) * 2.0;
    float disc = 1.0 - smoothstep(0.3, 1.0, r);
    gl_FragColor = vec4(colour.rgb, colour.a * disc);
}
