/*
 * Shows a picture unscaled at the widget's top-left corner and turns mouse input into signals. A
 * press emits MouseDown and arms a click when it is the left button; a later left release inside
 * the widget emits Click. With AutoSize on, setting the picture or switching AutoSize on resizes
 * the widget to the picture.
 */
#include "TImage.h"

#include <QMouseEvent>
#include <QPainter>

namespace app {

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::SetPicture(const QImage& picture)
{
    FPicture = picture;
    if (FAutoSize && !FPicture.isNull())
        resize(FPicture.size());
    update();
}

void TImage::SetAutoSize(bool value)
{
    FAutoSize = value;
    if (FAutoSize && !FPicture.isNull())
        resize(FPicture.size());
}

void TImage::paintEvent(QPaintEvent*)
{
    if (FPicture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), FPicture);
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    FPressed = event->button() == Qt::LeftButton;
    emit MouseDown(event->button(), event->position().toPoint());
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    // A click is a left press and release over the picture.
    const bool inside = rect().contains(event->position().toPoint());
    if (FPressed && event->button() == Qt::LeftButton && inside) {
        FPressed = false;
        emit Click();
        return;
    }
    // A left release outside the widget disarms the click, so a later release cannot complete it.
    if (event->button() == Qt::LeftButton)
        FPressed = false;
}

} // namespace app
