#pragma once
// The picture set of a bitmap button: six slots, the key colour whose pixels are left
// out when drawing, and a notification on every change so the owning button can
// re-size itself and repaint.

#include <QColor>
#include <QImage>
#include <QObject>

#include <array>

namespace widgets {

// The six slots, in their stored order.
enum class TBitmapSlot { Up, UpAndFocused, Disabled, Down, StayDown, Hot };

class TButtonBitmaps : public QObject {
    Q_OBJECT
public:
    static constexpr int SlotCount = 6;
    static const QColor DefaultTransparentColor; // olive #808000

    explicit TButtonBitmaps(QObject* parent = nullptr);

    const QImage& Up() const { return Slot(TBitmapSlot::Up); }
    const QImage& UpAndFocused() const { return Slot(TBitmapSlot::UpAndFocused); }
    const QImage& Disabled() const { return Slot(TBitmapSlot::Disabled); }
    const QImage& Down() const { return Slot(TBitmapSlot::Down); }
    const QImage& StayDown() const { return Slot(TBitmapSlot::StayDown); }
    const QImage& Hot() const { return Slot(TBitmapSlot::Hot); }

    void SetUp(const QImage& image) { SetSlot(TBitmapSlot::Up, image); }
    void SetUpAndFocused(const QImage& image) { SetSlot(TBitmapSlot::UpAndFocused, image); }
    void SetDisabled(const QImage& image) { SetSlot(TBitmapSlot::Disabled, image); }
    void SetDown(const QImage& image) { SetSlot(TBitmapSlot::Down, image); }
    void SetStayDown(const QImage& image) { SetSlot(TBitmapSlot::StayDown, image); }
    void SetHot(const QImage& image) { SetSlot(TBitmapSlot::Hot, image); }

    const QImage& Slot(TBitmapSlot slot) const;
    // Every assignment notifies, even of an equal picture: the owner re-sizes on each one.
    void SetSlot(TBitmapSlot slot, const QImage& image);
    // A slot is empty while it holds a null image.
    bool IsEmpty(TBitmapSlot slot) const { return Slot(slot).isNull(); }

    QColor TransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(const QColor& color);

signals:
    void Changed();

private:
    std::array<QImage, SlotCount> FSlots;
    QColor FTransparentColor = DefaultTransparentColor;
};

} // namespace widgets
