#include "ArtImage.h"

#include <QResource>

#include <cstdint>
#include <cstdlib>

namespace {

std::uint32_t Le(QByteArrayView bytes, qsizetype at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

} // namespace

QImage DecodeBitmap(QByteArrayView file)
{
    constexpr qsizetype FileHeader = 14, InfoHeader = 40;
    if (file.size() < FileHeader + InfoHeader || file[0] != 'B' || file[1] != 'M')
        return {};
    const std::uint32_t pixels = Le(file, 10, 4);
    const auto width = static_cast<std::int32_t>(Le(file, 18, 4));
    const auto height = static_cast<std::int32_t>(Le(file, 22, 4));
    if (Le(file, 14, 4) < InfoHeader || Le(file, 26, 2) != 1 || Le(file, 28, 2) != 24 || Le(file, 30, 4) != 0)
        return {};
    const qsizetype rows = std::abs(static_cast<qsizetype>(height));
    if (width <= 0 || rows == 0 || width > 1 << 15 || rows > 1 << 15)
        return {};
    const qsizetype stride = (qsizetype(width) * 3 + 3) & ~qsizetype(3);
    if (pixels > std::uint32_t(file.size()) || file.size() - pixels < stride * rows)
        return {};

    QImage image(width, int(rows), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const bool bottomUp = height > 0;
    for (qsizetype y = 0; y < rows; ++y) {
        const auto* src = reinterpret_cast<const std::uint8_t*>(file.data()) + pixels + (bottomUp ? rows - 1 - y : y) * stride;
        auto* dst = reinterpret_cast<std::uint32_t*>(image.scanLine(int(y)));
        for (std::int32_t x = 0; x < width; ++x, src += 3)
            dst[x] = 0xFF000000u | std::uint32_t(src[2]) << 16 | std::uint32_t(src[1]) << 8 | src[0];
    }
    return image;
}

QImage LoadArt(const QString& name)
{
    const QString path = QStringLiteral(":/art/") + name + QStringLiteral(".bmp");
    const QResource resource(path);
    QImage image = DecodeBitmap(resource.uncompressedData());
    if (image.isNull())
        image.load(path); // a picture of another kind: Qt's reader knows it
    Q_ASSERT(!image.isNull());
    return image;
}

TArtSet LoadArtSet(const QStringList& names)
{
    TArtSet pictures;
    for (const QString& name : names)
        pictures.insert(name, LoadArt(name));
    return pictures;
}
