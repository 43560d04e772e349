#include "SkinFont.h"

#include <algorithm>
#include <cstdlib>

QStringList SkinFallbackFamilies()
{
    return {QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei"),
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
    font.setFamilies(families);
    font.setPixelSize(std::max(1, std::abs(pixelHeight)));
    return font;
}
