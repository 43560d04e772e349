#pragma once
// Reads an uncompressed 24-bit bitmap file (rows bottom-up or top-down) into 32-bit pixels
// 0xFFRRGGBB, top row first. Anything else (other depths, packed rows, a file cut short) is
// refused. Plain C++: the art packer runs at build time, without Qt.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace artpack {

struct TPixels {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Rows; // Width * Height, top row first
};

inline std::uint32_t LittleEndian(std::string_view bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + std::size_t(i)]);
    return value;
}

inline std::optional<TPixels> ReadBitmap(std::string_view file)
{
    constexpr std::size_t FileHeader = 14, InfoHeader = 40;
    if (file.size() < FileHeader + InfoHeader || file[0] != 'B' || file[1] != 'M')
        return std::nullopt;
    const std::uint32_t pixels = LittleEndian(file, 10, 4);
    const auto width = static_cast<std::int32_t>(LittleEndian(file, 18, 4));
    const auto height = static_cast<std::int32_t>(LittleEndian(file, 22, 4));
    if (LittleEndian(file, 14, 4) < InfoHeader || LittleEndian(file, 26, 2) != 1 || LittleEndian(file, 28, 2) != 24 ||
        LittleEndian(file, 30, 4) != 0)
        return std::nullopt;
    const std::int64_t rows = std::abs(static_cast<std::int64_t>(height));
    if (width <= 0 || rows == 0 || width > 1 << 15 || rows > 1 << 15)
        return std::nullopt;
    const std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    if (pixels > file.size() || file.size() - pixels < stride * std::size_t(rows))
        return std::nullopt;

    TPixels result;
    result.Width = width;
    result.Height = int(rows);
    result.Rows.resize(std::size_t(width) * std::size_t(rows));
    const bool bottomUp = height > 0;
    for (std::int64_t y = 0; y < rows; ++y) {
        const auto* src = reinterpret_cast<const std::uint8_t*>(file.data()) + pixels +
                          std::size_t(bottomUp ? rows - 1 - y : y) * stride;
        std::uint32_t* dst = result.Rows.data() + std::size_t(y) * std::size_t(width);
        for (std::int32_t x = 0; x < width; ++x, src += 3)
            dst[x] = 0xFF000000u | std::uint32_t(src[2]) << 16 | std::uint32_t(src[1]) << 8 | src[0];
    }
    return result;
}

} // namespace artpack
