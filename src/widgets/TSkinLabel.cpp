/*
 * Draws the caption left- and top-aligned in the label's rectangle with no background fill. While
 * AutoSize is on, it resizes to the text's advance width and font height whenever the caption or
 * font changes.
 */
#include "TSkinLabel.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace widgets {

namespace {
constexpr int TextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
}

TSkinLabel::TSkinLabel(QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(false);
    // With AutoSize on, an empty label starts zero wide and one font height tall.
    AdjustSize();
}

TSkinLabel::TSkinLabel(const QString& caption, QWidget* parent)
    : TSkinLabel(parent)
{
    SetCaption(caption);
}

void TSkinLabel::SetCaption(const QString& caption)
{
    // The same text again changes nothing on screen: no size to take, nothing to paint.
    if (caption == FCaption)
        return;
    FCaption = caption;
    AdjustSize();
    update();
}

void TSkinLabel::SetAutoSize(bool value)
{
    // Turning AutoSize off keeps the current size; turning it on snaps to the text at once.
    FAutoSize = value;
    AdjustSize();
}

void TSkinLabel::SetFontColor(const QColor& color)
{
    FFontColor = color;
    update();
}

QSize TSkinLabel::TextSize() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(FCaption), metrics.height()};
}

void TSkinLabel::AdjustSize()
{
    if (FAutoSize)
        resize(TextSize());
}

void TSkinLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(FFontColor);
    painter.setFont(font());
    painter.drawText(rect(), TextFlags, FCaption);
}

void TSkinLabel::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press stops it from propagating to the parent.
    event->accept();
}

void TSkinLabel::changeEvent(QEvent* event)
{
    // A new font changes the text metrics, so the size and paint follow it.
    if (event->type() == QEvent::FontChange) {
        AdjustSize();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace widgets
