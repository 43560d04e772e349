#include "SkinFont.h"

#include <QFontDatabase>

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
    // Only the families installed here: a missing one is first sent through the system's
    // substitution rules, which costs milliseconds at start-up for each font and ends with the
    // next family on the list all the same.
    // The installed families are read once; fonts come and go with the desktop session, not
    // while the program runs.
    static const QStringList Installed = QFontDatabase::families();
    QStringList present = families;
    present.removeIf([](const QString& name) { return !Installed.contains(name, Qt::CaseInsensitive); });
    font.setFamilies(present.isEmpty() ? families : present);
    font.setPixelSize(std::max(1, std::abs(pixelHeight)));
    return font;
}
