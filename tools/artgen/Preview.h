#pragma once

#include <QImage>
#include <QMap>
#include <QString>

// The window as it will look: the background with every control's picture and sample label
// texts at their places, and the about box beside it. For checking the art, not shipped.
QImage ComposePreview(const QMap<QString, QImage> &pictures);
