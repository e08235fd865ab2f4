/*
 * Uploads RGBA pixels into OpenGL textures and computes two white images whose shape lies in the
 * alpha channel. LoadPNG decodes a file and hands the pixels to FromPixels, and Update later
 * overwrites part of the result. The GL calls, the destructor's included, need a current context.
 */
#include "render/texture.h"

#include <algorithm>
#include <cmath>

#include <stb_image.h>

#include "render/gl.h"

namespace eng::gfx {

// An id of 0 means no texture was ever created.
Texture::~Texture() {
    if (_id) glDeleteTextures(1, &_id);
}

std::unique_ptr<Texture> Texture::FromPixels(int width, int height, const uint8_t* pixels, bool linear, bool mipmaps) {
    auto t = std::make_unique<Texture>();
    t->_width = width;
    t->_height = height;
    glGenTextures(1, &t->_id);
    glBindTexture(GL_TEXTURE_2D, t->_id);
    // Unpack alignment is global GL state, so it is set before each upload in case other code
    // changed it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    const GLint mag = linear ? GL_LINEAR : GL_NEAREST;
    // Mipmaps give trilinear minification even when linear is false; magnification still follows
    // the flag.
    const GLint min = mipmaps ? GL_LINEAR_MIPMAP_LINEAR : mag;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    return t;
}

std::unique_ptr<Texture> Texture::LoadPNG(const std::string& path, std::string& error) {
    int w = 0, h = 0, n = 0;
    // The last argument forces four channels, whatever the file holds, to match the RGBA upload.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        error = "cannot read image \"" + path + "\": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
        return nullptr;
    }
    auto t = FromPixels(w, h, data, true, true);
    // glTexImage2D has copied the pixels by now.
    stbi_image_free(data);
    return t;
}

void Texture::Update(int x, int y, int width, int height, const uint8_t* pixels) {
    glBindTexture(GL_TEXTURE_2D, _id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

std::vector<uint8_t> MakeSoftDotPixels(int size) {
    std::vector<uint8_t> p(size_t(size) * size * 4, 255);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (x + 0.5f) / size * 2.0f - 1.0f, dy = (y + 0.5f) / size * 2.0f - 1.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            // Smoothstep softens both the centre and the rim: a = 0.5 gives 127.5, rounded to 128.
            p[(size_t(y) * size + x) * 4 + 3] = uint8_t(std::lround(255.0f * a * a * (3.0f - 2.0f * a)));
        }
    return p;
}

std::vector<uint8_t> MakeRoundedPanelPixels(int size, int radius) {
    std::vector<uint8_t> p(size_t(size) * size * 4, 255);
    const float r = float(radius);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance outside the rounded rectangle, anti-aliased over one texel.
            const float px = x + 0.5f, py = y + 0.5f;
            // The nearest point of the inner rectangle; along straight edges the distance is thus
            // measured straight across. The size must be at least twice the radius, or the clamp
            // bounds cross.
            const float cx = std::clamp(px, r, size - r), cy = std::clamp(py, r, size - r);
            const float d = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy)) - r;
            const float a = std::clamp(0.5f - d, 0.0f, 1.0f);
            p[(size_t(y) * size + x) * 4 + 3] = uint8_t(std::lround(255.0f * a));
        }
    return p;
}

}  // namespace eng::gfx
