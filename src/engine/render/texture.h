// RGBA textures on the GPU, and sprites (a rectangle of a texture with optional nine-slice
// borders).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math.h"

namespace eng::gfx {

class Texture {
public:
    Texture() = default;
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // `pixels` is width * height * 4 bytes, top row first.
    static std::unique_ptr<Texture> FromPixels(int width, int height, const uint8_t* pixels, bool linear = true,
                                               bool mipmaps = false);
    // Null, with `error` naming the file, when it cannot be read as an image.
    static std::unique_ptr<Texture> LoadPNG(const std::string& path, std::string& error);
    void Update(int x, int y, int width, int height, const uint8_t* pixels);

    unsigned id() const { return _id; }
    int width() const { return _width; }
    int height() const { return _height; }

private:
    unsigned _id = 0;
    int _width = 0, _height = 0;
};

struct Sprite {
    const Texture* texture = nullptr;  // null draws plain colour
    vec4 uv{0, 0, 1, 1};               // u0, v0, u1, v1 (v down, as the image is stored)
    vec4 border{0, 0, 0, 0};           // [Units: texels] left, bottom, right, top for slicing
    float pixelsPerUnit = 1.0f;        // texels per canvas unit when sliced
};

// Images the renderer makes itself: a round soft dot for particles and blob shadows, and a
// rounded panel for nine-sliced buttons and windows.
std::vector<uint8_t> MakeSoftDotPixels(int size);
std::vector<uint8_t> MakeRoundedPanelPixels(int size, int radius);

}  // namespace eng::gfx
