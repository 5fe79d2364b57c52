#version 110
varying vec4 colour;
varying float distance;

void main() {
    gl_FragColor = vec4(colour.rgb, colour.a * exp(-distance * gl_Fog.density));
}
