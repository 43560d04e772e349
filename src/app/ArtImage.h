#pragma once
// The artwork compiled into the program. The art packer turned the bitmap files of
// src/app/art into ready pixels at build time; a picture here is a read-only view of them,
// made without unpacking, converting or copying anything, and it takes memory only in the
// pages of the program that are drawn from.

#include <QImage>
#include <QString>
#include <QStringList>

namespace app {

// The picture made from "src/app/art/<name>.bmp"; a null picture for a name there is none of.
QImage LoadArt(const QString& name);

// The names of every picture compiled in.
QStringList ArtNames();

} // namespace app
