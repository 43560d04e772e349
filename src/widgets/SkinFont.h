#pragma once
// Fonts of the windows: the family asked for first, then the CJK families installed on
// the machine, so Chinese text always has glyphs. The height is the character height in
// pixels; a negative height (as window resources store it) means the same size.

#include <QFont>
#include <QString>
#include <QStringList>

// The families tried after the one asked for, in order.
QStringList SkinFallbackFamilies();

QFont SkinFont(const QString& family, int pixelHeight);
