#pragma once

#include <QImage>
#include <QString>

// Pictures of the controls that lie over the background. Each takes the ground behind its
// control from `background`, so the parts outside its shape match the face exactly.

QImage DrawProgressStrip(const QImage &background);
QImage DrawHelpLink(const QImage &background);

// `index` 0..5 is the item (BtnLeft1 ... BtnLeft6); `hot` picks the orange picture.
QImage DrawItemButton(const QImage &background, int index, bool hot);
QString ItemLabel(int index);

enum class ButtonState { Up, Hot, Down };
QImage DrawCloseButton(const QImage &background, ButtonState state);
QImage DrawStopButton(const QImage &background, ButtonState state);
