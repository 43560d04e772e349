#pragma once
// The artwork compiled into the program. The pictures are uncompressed 24-bit bitmaps, read
// here straight into a picture: Qt's own reader would first look through its image plugins,
// which at start-up costs more than decoding every picture of the window.

#include <QByteArrayView>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

// The picture ":/art/<name>.bmp".
QImage LoadArt(const QString& name);

// Several pictures by name, unpacked in one go: a window can have this done on a helper
// thread while its own thread sets up the fonts.
using TArtSet = QHash<QString, QImage>;
TArtSet LoadArtSet(const QStringList& names);

// An uncompressed 24-bit bitmap file (bottom-up or top-down) as an RGB32 picture; a null
// picture for anything else.
QImage DecodeBitmap(QByteArrayView file);
