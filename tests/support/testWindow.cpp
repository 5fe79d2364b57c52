#include "support/testWindow.h"

#include <GL/glew.h>
#include <SDL/SDL.h>

#include <cmath>
#include <stdexcept>

#include "framework/camera.h"

namespace zelmora::testing {

Screen openTestWindow(int32_t width, int32_t height) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_Init(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("SDL_Init failed: ") + SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Screen screen;
    screen.set(width, height, 0.0f);
    screen.openWindow("Zelmora test", false);
    glewExperimental = GL_TRUE;
    glewInit();
    while (glGetError() != GL_NO_ERROR) {
    }
    glViewport(0, 0, width, height);
    return screen;
}

Pixels Pixels::readBack(const Screen& screen) {
    Pixels pixels;
    pixels.width = screen.width;
    pixels.height = screen.height;
    pixels.data.resize(size_t(screen.width) * size_t(screen.height));
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, screen.width, screen.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data.data());
    return pixels;
}

vector projectToPixel(const Camera& camera, const Screen& screen, vector p) {
    const vector d = p - camera.position;
    const float depth = dot(d, camera.forward);
    const float halfHeight = std::tan(toRadians(camera.fov) / 2) * depth;
    const float ndcX = dot(d, -camera.left) / (halfHeight * screen.aspect);
    const float ndcY = dot(d, camera.up) / halfHeight;
    return {(ndcX + 1) / 2 * float(screen.width), (ndcY + 1) / 2 * float(screen.height), depth};
}

}  // namespace zelmora::testing
