#include "SkinFont.h"

#include <QFontDatabase>

#include "platform/SideTask.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>

namespace widgets {

namespace {

platform::TSideTask<void>& FontSetUp()
{
    static platform::TSideTask<void> setUp;
    return setUp;
}

// The Song face that stands in for 宋体 carries its own hand-drawn bitmaps at the small sizes,
// as 宋体 does where the window was designed; there the text is drawn from them, crisp and
// without grey edges, instead of from smoothed outlines. Drawing them reads a few bytes of the
// font per character, where the outlines read and rasterize some kilobytes each.
const char SongStandIn[] = "AR PL UMing CN";
constexpr int SongBitmapSmallest = 11;
constexpr int SongBitmapLargest = 16;

bool DrawnFromSongBitmaps(const QStringList& families, int pixelSize)
{
    return !families.isEmpty() && families.front() == QLatin1String(SongStandIn) &&
           pixelSize >= SongBitmapSmallest && pixelSize <= SongBitmapLargest;
}

} // namespace

void StartFontSetUp()
{
    // Qt reads the configuration through the same library the first time a font is asked
    // for, and finds it loaded; the library guards its own state, so a font asked for
    // before this has finished costs time, never correctness.
    FontSetUp() = platform::TSideTask<void>([] { FcInit(); });
}

QStringList SkinFallbackFamilies()
{
    return {QLatin1String(SongStandIn), QStringLiteral("WenQuanYi Micro Hei"),
            QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Droid Sans Fallback")};
}

QFont SkinFont(const QString& family, int pixelHeight)
{
    QFont font;
    QStringList families{family};
    // A Latin face asked for and missing is better stood in for by a sans face than by the
    // first Chinese one, which is a Song (serif) face.
    if (family == QLatin1String("Tahoma") || family == QLatin1String("MS Sans Serif"))
        families << QStringLiteral("DejaVu Sans");
    for (const QString& fallback : SkinFallbackFamilies())
        if (!families.contains(fallback))
            families << fallback;
    // Only the families installed here: a missing one is first sent through the system's
    // substitution rules, which costs milliseconds at start-up for each font and ends with the
    // next family on the list all the same.
    // The installed families are read once; fonts come and go with the desktop session, not
    // while the program runs.
    static const QStringList Installed = [] {
        if (FontSetUp().Valid())
            FontSetUp().Get();
        return QFontDatabase::families();
    }();
    QStringList present = families;
    present.removeIf([](const QString& name) { return !Installed.contains(name, Qt::CaseInsensitive); });
    font.setFamilies(present.isEmpty() ? families : present);
    font.setPixelSize(std::max(1, std::abs(pixelHeight)));
    if (DrawnFromSongBitmaps(present, font.pixelSize()))
        font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

} // namespace widgets
