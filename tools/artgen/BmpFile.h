#pragma once

#include <QImage>
#include <QString>

// Reads and writes the one bitmap flavour the window's pictures use:
// uncompressed (BI_RGB) 24 bits per pixel, rows stored bottom-up.
namespace BmpFile {

// The olive key colour of the bitmap buttons; no picture may contain it.
constexpr QRgb KeyColour = 0xFF808000;

// Writes `image` as a 24-bit bottom-up BMP. Throws std::runtime_error on I/O failure.
void Save(const QImage &image, const QString &path);

// Number of pixels of `image` that are exactly the key colour.
int CountKeyPixels(const QImage &image);

// Checks a file on disk: the header says 24 bpp, BI_RGB, bottom-up, the expected size,
// and no pixel is the key colour. Returns an empty string when all holds, else what failed.
QString Verify(const QString &path, int width, int height);

} // namespace BmpFile
