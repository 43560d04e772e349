#pragma once
// The window's pictures as the art packer (tools/artpack) laid them out at build time: one
// block of 32-bit pixels in the program's read-only data, and a table of where each
// picture's pixels start.

#include <cstddef>

struct TPackedPicture {
    const char* Name; // the bitmap file's name without ".bmp"
    int Width;
    int Height;
    std::size_t Offset; // into xh_art_pixels, a multiple of 64
};

extern "C" const unsigned char xh_art_pixels[];
extern const TPackedPicture PackedArt[];
extern const std::size_t PackedArtCount;
