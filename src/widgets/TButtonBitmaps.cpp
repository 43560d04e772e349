/*
 * Keeps the six pictures in an array indexed by the slot enum's order and emits Changed after
 * every picture or key-colour assignment.
 */
#include "TButtonBitmaps.h"

namespace widgets {

const QColor TButtonBitmaps::DefaultTransparentColor(0x80, 0x80, 0x00);

TButtonBitmaps::TButtonBitmaps(QObject* parent)
    : QObject(parent)
{
}

const QImage& TButtonBitmaps::Slot(TBitmapSlot slot) const
{
    return FSlots[static_cast<size_t>(slot)];
}

void TButtonBitmaps::SetSlot(TBitmapSlot slot, const QImage& image)
{
    FSlots[static_cast<size_t>(slot)] = image;
    emit Changed();
}

void TButtonBitmaps::SetTransparentColor(const QColor& color)
{
    FTransparentColor = color;
    // There is no equality check, so setting the same colour again still notifies.
    emit Changed();
}

} // namespace widgets
