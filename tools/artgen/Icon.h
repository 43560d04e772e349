#pragma once

#include <QImage>
#include <QList>
#include <QString>

// The tool's icon for the desktop's menus: the shield of the window's title band, alone on a
// transparent square, drawn afresh at each size rather than scaled from one picture.
QImage DrawIcon(int size);

// The sizes the icon is drawn at (pixels, square), as the hicolor theme's folders name them.
QList<int> IconSizes();

// Writes <dir>/<N>x<N>/apps/<name>.png for every size and reads each back to verify it:
// exact size, an alpha channel, clear corners, an opaque centre. Returns the problems found
// (empty when all is well); throws std::runtime_error when a file cannot be written.
QStringList WriteIcons(const QString &dir, const QString &name);
