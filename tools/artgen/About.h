#pragma once

#include <QImage>

// The about box's face, 234 x 199. lblVer (white, 12 px) lies at 71, 64 to the right of
// the version heading.
QImage DrawAbout();
