// Writes a cover that looks to an image codec like a photograph: smooth gradients, fractal
// texture at every scale and fine grain, which compress the way camera pictures do (a flat
// illustration compresses far better and would flatter the PNG writers timed against it). The
// scene depends only on the position within the picture, so every size shows the same picture.
// Usage: make-photo-cover OUTPUT.jpg WIDTH HEIGHT QUALITY
// libjpeg's header expects size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

namespace {

std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    return h ^ h >> 15;
}

double latticeValue(int x, int y, std::uint32_t seed) {
    return hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed) / 4294967295.0;
}

// Value noise in [0, 1], smoothly interpolated between the lattice points.
double valueNoise(double x, double y, std::uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    const double tx = smooth(x - x0);
    const double ty = smooth(y - y0);
    const double top = std::lerp(latticeValue(x0, y0, seed), latticeValue(x0 + 1, y0, seed), tx);
    const double bottom =
        std::lerp(latticeValue(x0, y0 + 1, seed), latticeValue(x0 + 1, y0 + 1, seed), tx);
    return std::lerp(top, bottom, ty);
}

// Fractal noise: octaves down to a few pixels of a 600 pixel wide picture, each half as strong.
double fractalNoise(double u, double v, std::uint32_t seed) {
    double sum = 0;
    double weight = 0.5;
    double frequency = 4;
    for (int octave = 0; octave < 8; ++octave) {
        sum += weight * valueNoise(u * frequency, v * frequency, seed + octave);
        weight *= 0.5;
        frequency *= 2;
    }
    return sum / (1 - weight * 2);
}

struct Colour {
    double red, green, blue;
};

Colour mix(Colour a, Colour b, double t) {
    return {std::lerp(a.red, b.red, t), std::lerp(a.green, b.green, t),
            std::lerp(a.blue, b.blue, t)};
}

// A sky over hills and a meadow, at the picture position (u, v) in [0, 1].
Colour scene(double u, double v) {
    const double clouds = fractalNoise(u * 1.5, v * 3, 1);
    const Colour sky = mix(mix({70, 110, 180}, {190, 205, 225}, v * 1.6), {235, 235, 238},
                           std::clamp((clouds - 0.5) * 3, 0.0, 1.0));
    const double ridge = 0.42 + 0.12 * fractalNoise(u * 2, 0.5, 2);
    if (v < ridge) return sky;
    const double texture = fractalNoise(u * 3, v * 3, 3);
    const double depth = std::clamp((v - ridge) / (1 - ridge), 0.0, 1.0);
    const Colour hills = mix({60, 80, 70}, {95, 120, 60}, texture);
    const Colour meadow = mix({120, 140, 50}, {60, 90, 30}, texture);
    const Colour ground = mix(hills, meadow, std::sqrt(depth));
    return mix(sky, ground, std::clamp((v - ridge) * 200, 0.0, 1.0));
}

std::uint8_t channel(double value, std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    // Sensor grain: a few levels either side, different in each pixel and channel.
    const double grain = (hash(x, y, seed) / 4294967295.0 - 0.5) * 10;
    return static_cast<std::uint8_t>(std::clamp(std::lround(value + grain), 0L, 255L));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: make-photo-cover OUTPUT.jpg WIDTH HEIGHT QUALITY\n";
        return 2;
    }
    const auto width = static_cast<JDIMENSION>(std::strtoul(argv[2], nullptr, 10));
    const auto height = static_cast<JDIMENSION>(std::strtoul(argv[3], nullptr, 10));
    const int quality = std::atoi(argv[4]);
    if (width == 0 || height == 0 || width > 10000 || height > 10000) {
        std::cerr << "make-photo-cover: width and height run from 1 to 10000\n";
        return 2;
    }
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(argv[1], "wb"),
                                                                  &std::fclose);
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }

    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    compressor.err = jpeg_std_error(&errors);  // exits the program on an error
    jpeg_create_compress(&compressor);
    jpeg_stdio_dest(&compressor, file.get());
    compressor.image_width = width;
    compressor.image_height = height;
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, quality, TRUE);
    jpeg_start_compress(&compressor, TRUE);

    std::vector<JSAMPLE> row(std::size_t{width} * 3);
    for (JDIMENSION y = 0; y < height; ++y) {
        for (JDIMENSION x = 0; x < width; ++x) {
            const Colour colour = scene((x + 0.5) / width, (y + 0.5) / height);
            row[x * 3] = channel(colour.red, x, y, 11);
            row[x * 3 + 1] = channel(colour.green, x, y, 12);
            row[x * 3 + 2] = channel(colour.blue, x, y, 13);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&compressor, rows, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    return 0;
}
