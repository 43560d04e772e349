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
    for (const QString& fallback : SkinFallbackFamilies())
        if (!families.contains(fallback))
            families << fallback;
    font.setFamilies(families);
    font.setPixelSize(std::max(1, std::abs(pixelHeight)));
    return font;
}
