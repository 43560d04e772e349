/*
 * Writes images as uncompressed 24-bit bottom-up BMP files and checks such files afterwards. Save
 * builds the whole file in a byte vector, headers first and then the rows, and writes it in one
 * call. Verify reads a file back, checks its header fields in turn and scans every pixel for the
 * key colour. It returns the first failure as text, or an empty string. The little-endian helpers
 * and RowStride serve both directions.
 */
#include "BmpFile.h"

#include <QFile>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace BmpFile {
namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;
// 96 / 0.0254 is about 3779.5, rounded to 3780.
constexpr int PixelsPerMetre = 3780; // 96 pixels per inch

// Rows are padded to a multiple of 4 bytes: width 25 gives 75 bytes, and (75 + 3) & ~3 = 76.
int RowStride(int width) { return (width * 3 + 3) & ~3; }

void Put16(std::vector<uint8_t> &out, size_t at, uint16_t v)
{
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

void Put32(std::vector<uint8_t> &out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(v >> (8 * i));
}

// Reads from the highest byte down, so the byte at `at` ends up lowest, which is little-endian
// order.
uint32_t Get32(const QByteArray &in, int at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(in[at + i]);
    return v;
}

uint16_t Get16(const QByteArray &in, int at)
{
    return uint16_t(uint8_t(in[at]) | (uint8_t(in[at + 1]) << 8));
}

} // namespace

void Save(const QImage &source, const QString &path)
{
    // Converting to RGB32 lets each scanline be read as QRgb words, whatever the source format.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    const int stride = RowStride(w);
    const uint32_t imageSize = uint32_t(stride) * uint32_t(h);
    const uint32_t offBits = FileHeaderSize + InfoHeaderSize;

    // The vector is zero-filled, so row padding and unset header fields stay 0.
    std::vector<uint8_t> out(offBits + imageSize, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, offBits + imageSize);
    Put32(out, 10, offBits);
    Put32(out, 14, InfoHeaderSize);
    Put32(out, 18, uint32_t(w));
    Put32(out, 22, uint32_t(h)); // positive height: bottom-up rows
    Put16(out, 26, 1);           // planes
    Put16(out, 28, 24);          // bits per pixel
    Put32(out, 30, 0);           // BI_RGB
    Put32(out, 34, imageSize);
    Put32(out, 38, PixelsPerMetre);
    Put32(out, 42, PixelsPerMetre);

    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        // Image row y goes to file row h - 1 - y, so the top of the image is stored last.
        size_t at = offBits + size_t(h - 1 - y) * size_t(stride);
        for (int x = 0; x < w; ++x) {
            out[at++] = uint8_t(qBlue(line[x]));
            out[at++] = uint8_t(qGreen(line[x]));
            out[at++] = uint8_t(qRed(line[x]));
        }
    }

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot create " + path.toStdString() + ": " + file.errorString().toStdString());
    if (file.write(reinterpret_cast<const char *>(out.data()), qint64(out.size())) != qint64(out.size()))
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

int CountKeyPixels(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        // OR-ing in 0xFF000000 forces the alpha byte to opaque, so only the colour channels are
        // compared with KeyColour.
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xFF000000) == KeyColour)
                ++count;
    }
    return count;
}

QString Verify(const QString &path, int width, int height)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot open: ") + file.errorString();
    const QByteArray in = file.readAll();
    if (in.size() < FileHeaderSize + InfoHeaderSize || in[0] != 'B' || in[1] != 'M')
        return QStringLiteral("not a BMP file");
    // Accepts any info header of 40 bytes or more, because the fields read below sit at the same
    // offsets in the larger header variants.
    if (Get32(in, 14) < uint32_t(InfoHeaderSize))
        return QStringLiteral("unknown info header");
    const int32_t w = int32_t(Get32(in, 18));
    const int32_t h = int32_t(Get32(in, 22));
    // A negative height means the rows are stored top-down.
    if (h < 0)
        return QStringLiteral("rows stored top-down");
    if (w != width || h != height)
        return QStringLiteral("size %1 x %2, expected %3 x %4").arg(w).arg(h).arg(width).arg(height);
    if (Get16(in, 28) != 24)
        return QStringLiteral("%1 bits per pixel, expected 24").arg(Get16(in, 28));
    if (Get32(in, 30) != 0)
        return QStringLiteral("compressed (BI_RGB expected)");
    const uint32_t offBits = Get32(in, 10);
    const qint64 stride = RowStride(w);
    // The file must hold the pixel offset plus h full padded rows; the sum is computed in 64 bits.
    if (qint64(offBits) + stride * h > in.size())
        return QStringLiteral("pixel data truncated");
    int keyPixels = 0;
    for (int y = 0; y < h; ++y) {
        const qint64 row = offBits + stride * y;
        for (int x = 0; x < w; ++x) {
            const qint64 at = row + 3 * x;
            // In file byte order the key colour reads blue 0x00, green 0x80, red 0x80.
            if (uint8_t(in[at]) == 0x00 && uint8_t(in[at + 1]) == 0x80 && uint8_t(in[at + 2]) == 0x80)
                ++keyPixels;
        }
    }
    if (keyPixels != 0)
        return QStringLiteral("%1 pixels in the key colour #808000").arg(keyPixels);
    return {};
}

} // namespace BmpFile
