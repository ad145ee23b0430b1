// Image files written in the test, so that huge images cost a few megabytes and no library: a
// PNG of four quadrants and a uniformly grey JPEG, both of any pixel size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace testing_support {

struct QuadrantPng {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool interlaced = false;
    std::uint32_t pixelsPerMetre = 0;  // written as a pHYs chunk when not 0
    std::uint8_t colourType = 0;       // 0 grey, 2 RGB, 6 RGBA (where black is clear)
    std::uint8_t bitDepth = 8;         // 8 or 16
    // Every chunk intact, but the compressed rows name no method that inflates them.
    bool undecodableStream = false;
};

// Black in the top left and bottom right quadrants, white in the others.
std::string quadrantPng(const QuadrantPng& image);

// Mid-grey baseline JPEG with a JFIF resolution in dots per inch (none when 0).
std::string greyJpeg(std::uint16_t width, std::uint16_t height, std::uint16_t dotsPerInch = 0);
// The same as a progressive JPEG: its DC scan, then as many AC scans, each of nothing but
// end-of-band runs over every block.
std::string progressiveGreyJpeg(std::uint16_t width, std::uint16_t height,
                                std::size_t endOfBandScans);

// The JPEG with an APP1 segment of that data put in front of its other segments.
std::string withApp1(std::string_view jpeg, std::string_view data);
// The JPEG with an Exif orientation tag (1 to 8) put in front of its other segments.
std::string withOrientation(std::string_view jpeg, std::uint16_t orientation);

// An uncompressed RGB TIFF of 64 x 32 pixels, white with its top left 32 x 16 pixels black, with
// that orientation tag.
std::string cornerTiff(std::uint16_t orientation);

}  // namespace testing_support
