#include "support/testWindow.h"

#include <GL/glew.h>
#include <SDL/SDL.h>

#include <cmath>
#include <stdexcept>

#include "framework/camera.h"
#include "imagegen/image.h"
#include "support/testing.h"

namespace zelmora::testing {

namespace {
Screen openScreen;
}  // namespace

Screen openTestWindow(int32_t width, int32_t height) {
    if (width == openScreen.width && height == openScreen.height) {
        clearTestWindow();
        return openScreen;
    }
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
    if (glewInit() != GLEW_OK) throw std::runtime_error("glewInit failed");
    openScreen = screen;
    clearTestWindow();
    takeGlError();
    return screen;
}

void clearTestWindow(float grey) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    openScreen.setOrtho();
    glColor4f(1, 1, 1, 1);
    glClearColor(grey, grey, grey, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

std::array<uint8_t, 4> readPixel(int x, int y) {
    std::array<uint8_t, 4> pixel{};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

std::vector<uint8_t> readPixels(int x, int y, int width, int height) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

uint32_t takeGlError() {
    uint32_t first = GL_NO_ERROR;
    for (int i = 0; i < 64; ++i) {
        const GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        if (first == GL_NO_ERROR) first = e;
    }
    return first;
}

uint32_t countedByDriver(uint32_t what, const std::function<void()>& draw) {
    GLuint query = 0, count = 0;
    glGenQueries(1, &query);
    glBeginQuery(what, query);
    draw();
    glEndQuery(what);
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
    glDeleteQueries(1, &query);
    return count;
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

Pixels keepPicture(const Screen& screen, const std::string& file) {
    Pixels pixels = Pixels::readBack(screen);
    if (file.ends_with(".png")) {
        imagegen::Image shot(screen.width, screen.height);
        for (int y = 0; y < screen.height; ++y)
            for (int x = 0; x < screen.width; ++x) {
                const Pixel p = pixels.at(x, screen.height - 1 - y);
                shot.at(x, y) = imagegen::rgb(p.r / 255.0f, p.g / 255.0f, p.b / 255.0f);
            }
        shot.writePng((runDir() / file).string(), false);
        return pixels;
    }
    SDL_Surface* shot = SDL_CreateRGBSurface(SDL_SWSURFACE, screen.width, screen.height, 24, 0xff, 0xff00, 0xff0000, 0);
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            const Pixel p = pixels.at(x, screen.height - 1 - y);
            uint8_t* d = static_cast<uint8_t*>(shot->pixels) + y * shot->pitch + x * 3;
            d[0] = p.r, d[1] = p.g, d[2] = p.b;
        }
    }
    SDL_SaveBMP(shot, (runDir() / file).string().c_str());
    SDL_FreeSurface(shot);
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
