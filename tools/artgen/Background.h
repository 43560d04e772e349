#pragma once

#include <QImage>

// The main window's face, 600 x 340.
QImage DrawBackground();
