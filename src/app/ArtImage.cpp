#include "ArtImage.h"

#include "ArtPacked.h"

namespace app {

namespace {

const TPackedPicture* Find(const QString& name)
{
    for (std::size_t i = 0; i < PackedArtCount; ++i)
        if (name == QLatin1String(PackedArt[i].Name))
            return &PackedArt[i];
    return nullptr;
}

} // namespace

QImage LoadArt(const QString& name)
{
    const TPackedPicture* picture = Find(name);
    if (picture == nullptr)
        return {};
    // A view of read-only data: whoever changes a pixel gets a copy of their own first.
    return QImage(xh_art_pixels + picture->Offset, picture->Width, picture->Height, picture->Width * 4,
                  QImage::Format_RGB32);
}

QStringList ArtNames()
{
    QStringList names;
    for (std::size_t i = 0; i < PackedArtCount; ++i)
        names << QLatin1String(PackedArt[i].Name);
    return names;
}

} // namespace app
