#include "support/testImages.h"

#include <SDL/SDL.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace zelmora::testing {

SDL_Surface* makeSurface(int width, int height, ImageLayout layout,
                         const std::function<Rgba(int x, int y)>& colour) {
    SDL_Surface* s = nullptr;
    switch (layout) {
        case ImageLayout::rgb24:
            s = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 24, 0xff, 0xff00, 0xff0000, 0);
            break;
        case ImageLayout::bgr24:
            s = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 24, 0xff0000, 0xff00, 0xff, 0);
            break;
        case ImageLayout::rgba32:
            s = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0xff, 0xff00, 0xff0000,
                                     0xff000000);
            break;
        case ImageLayout::xrgb32:
            s = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0xff0000, 0xff00, 0xff, 0);
            break;
        case ImageLayout::palette8:
            s = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 8, 0, 0, 0, 0);
            break;
    }
    if (!s) throw std::runtime_error("SDL_CreateRGBSurface failed");
    if (layout == ImageLayout::palette8) {
        std::vector<SDL_Color> colours;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Rgba c = colour(x, y);
                size_t index = 0;
                while (index < colours.size() &&
                       (colours[index].r != c.r || colours[index].g != c.g || colours[index].b != c.b))
                    ++index;
                if (index == colours.size()) {
                    if (colours.size() == 256) throw std::runtime_error("too many colours");
                    colours.push_back({c.r, c.g, c.b, 0});
                }
                static_cast<uint8_t*>(s->pixels)[y * s->pitch + x] = static_cast<uint8_t>(index);
            }
        }
        SDL_SetColors(s, colours.data(), 0, static_cast<int>(colours.size()));
        return s;
    }
    const int bpp = s->format->BytesPerPixel;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba c = colour(x, y);
            const Uint32 pixel = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
            uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * bpp;
            for (int k = 0; k < bpp; ++k) p[k] = static_cast<uint8_t>(pixel >> (8 * k));
        }
    }
    return s;
}

void writeBmp(const std::string& path, SDL_Surface* surface) {
    const std::filesystem::path file(path);
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    const int result = SDL_SaveBMP(surface, path.c_str());
    SDL_FreeSurface(surface);
    if (result != 0) throw std::runtime_error("SDL_SaveBMP failed for " + path);
}

}  // namespace zelmora::testing
