#include "framework/screen.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <SDL/SDL.h>

#include <stdexcept>

#include "framework/log.h"
#include "framework/settings.h"

namespace zelmora {

namespace {

// Set by checkExtensions: point-sprite state is only touched when the driver knows it, so
// that no stale GL error is left for a later check to trip over.
bool pointSpritesAvailable = false;

void clearBuffers() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

SDL_Surface* setFullscreenProbeMode() {
    return SDL_SetVideoMode(0, 0, 24, SDL_OPENGL | SDL_FULLSCREEN);
}

void logRange(const std::string& label, GLenum which) {
    GLfloat range[2] = {0, 0};
    glGetFloatv(which, range);
    printLine(label + toString(range[0]) + " - " + toString(range[1]));
}

}  // namespace

float widenessOf(float aspect) {
    return clamp((aspect - 4.0f / 3.0f) / 0.26666666666666666f, 0.0f, 1.0f);
}

void Screen::set(int32_t w, int32_t h, float a) {
    width = w;
    height = h;
    aspect = a == 0.0f ? static_cast<float>(w) / static_cast<float>(h) : a;
    wideness = widenessOf(aspect);
}

void probeDesktop() {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 4);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_ShowCursor(0);
    desktopSurface = setFullscreenProbeMode();
    if (!desktopSurface) {
        // Not every display offers a multisampled visual; a plain one still shows the game.
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        desktopSurface = setFullscreenProbeMode();
    }
    if (!desktopSurface) return;
    clearBuffers();
    desktop.set(desktopSurface->w, desktopSurface->h, 0.0f);
}

void Screen::openWindow(const std::string& caption, bool fullscreen) const {
    Uint32 flags = SDL_OPENGL | (fullscreen ? SDL_FULLSCREEN : 0);
    if (!SDL_SetVideoMode(width, height, 24, flags)) {
        throw std::runtime_error(std::string("Could not set video mode: ") + SDL_GetError());
    }
    SDL_WM_SetCaption(caption.c_str(), nullptr);
    clearBuffers();
    SDL_GL_SwapBuffers();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

void checkExtensions() {
    glewExperimental = GL_TRUE;
    glewInit();
    pointSpritesAvailable = GLEW_ARB_point_sprite;
    if (!GLEW_ARB_point_sprite) printLine("OpenGL extension ARB_Point_Sprite is not available.");
    if (!GLEW_ARB_vertex_program) printLine("WARNING: ARB_vertex_program is not available.");
    if (!GLEW_ARB_shader_objects || !GLEW_ARB_fragment_shader || !GLEW_ARB_vertex_shader ||
        !GLEW_ARB_shading_language_100)
        printLine("WARNING: OpenGL shading language extensions are not all available.");
    logRange("Aliased point size range: ", GL_ALIASED_POINT_SIZE_RANGE);
    logRange("Smooth point size range: ", GL_POINT_SIZE_RANGE);
    logRange("Aliased line width range: ", GL_ALIASED_LINE_WIDTH_RANGE);
    logRange("Smooth line width range: ", GL_LINE_WIDTH_RANGE);
    if (pointSpritesAvailable) glTexEnvi(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_TRUE);
    if (GLEW_ARB_vertex_program) glEnable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
    while (glGetError() != GL_NO_ERROR) {
    }
}

void enablePointMode() {
    if (usePointSprites && pointSpritesAvailable) glEnable(GL_POINT_SPRITE_ARB);
    else glEnable(GL_POINT_SMOOTH);
}

void Screen::setOrtho(Screen virtualSize) const {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (virtualSize.width == 0) gluOrtho2D(0, width, 0, height);
    else gluOrtho2D(0, virtualSize.width, 0, virtualSize.height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void Screen::setOrtho() const { setOrtho(Screen()); }

}  // namespace zelmora
