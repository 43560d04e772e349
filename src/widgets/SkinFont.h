#pragma once
// Fonts of the windows: the family asked for first, then the CJK families, so Chinese text
// always has glyphs; of these only the ones installed on the machine (all of them when none
// is). The height is the character height in
// pixels; a negative height (as window resources store it) means the same size. Where the Song
// face stands in for 宋体 at a size it has bitmaps for, the text is drawn from those bitmaps
// (not smoothed), as 宋体 is at those sizes.

#include <QFont>
#include <QString>
#include <QStringList>

namespace widgets {

// The families tried after the one asked for, in order.
QStringList SkinFallbackFamilies();

QFont SkinFont(const QString& family, int pixelHeight);

// Reads the system's font configuration on a thread of its own, to be called first thing in
// main: the configuration (dozens of files and the font caches) takes milliseconds, which
// then pass beside the application's own set-up instead of before the first label. The
// first SkinFont takes it (reading the configuration itself if the thread has not begun);
// fonts asked for elsewhere meanwhile are still served.
void StartFontSetUp();

} // namespace widgets
