#include "TBmpButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace widgets {

namespace {

// The system colours the embossed copy is drawn in.
const QColor ShadowColor(0x80, 0x80, 0x80);
const QColor HighlightColor(0xFF, 0xFF, 0xFF);

// keyColour: the key's QColor::rgb(), taken once per picture rather than once per pixel.
bool IsKey(QRgb pixel, QRgb keyColour)
{
    return ((pixel ^ keyColour) & 0x00FFFFFFu) == 0;
}

// Pixels in the key colour become fully transparent; the rest stay opaque. Every pixel is
// either clear or opaque, so the premultiplied form the screen draws from is the same pixels,
// and the pixmap takes the image without converting it again.
QImage Masked(const QImage& picture, const QColor& key)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb keyColour = key.rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = IsKey(line[x], keyColour) ? 0u : (line[x] | 0xFF000000u);
    }
    return image;
}

} // namespace

TBmpButton::TBmpButton(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // The parent paints its face behind the button; the button only adds its picture.
    setAutoFillBackground(false);
    connect(&FBitmaps, &TButtonBitmaps::Changed, this, &TBmpButton::BitmapsChanged);
    BitmapsChanged();
}

void TBmpButton::SetShowFocus(bool value)
{
    FShowFocus = value;
    update();
}

void TBmpButton::SetGroupIndex(int index)
{
    FGroupIndex = index;
    if (FGroupIndex == 0)
        SetDown(false);
}

void TBmpButton::SetDown(bool value)
{
    FDown = FGroupIndex != 0 && value;
    if (!FTracking && FState != TButtonPaintState::Disabled)
        SetPaintState(RestState());
}

TButtonPaintState TBmpButton::RestState() const
{
    return FDown ? TButtonPaintState::StayDown : TButtonPaintState::Rest;
}

TButtonPaintState TBmpButton::PaintState() const
{
    if (!isEnabled())
        return TButtonPaintState::Disabled;
    if (FState == TButtonPaintState::Disabled)
        return RestState();
    return FState;
}

TButtonPicture TBmpButton::CurrentPicture() const
{
    return ChoosePicture(FBitmaps, PaintState(), FPointerOver, FFocused, FShowFocus);
}

TButtonPicture TBmpButton::ChoosePicture(const TButtonBitmaps& b, TButtonPaintState state,
                                         bool pointerOver, bool focused, bool showFocus)
{
    using S = TBitmapSlot;
    const bool disabled = state == TButtonPaintState::Disabled;
    if (b.IsEmpty(S::Up) && !(disabled && !b.IsEmpty(S::Disabled)))
        return TButtonPicture::None;
    switch (state) {
    case TButtonPaintState::Rest:
        if (pointerOver && !b.IsEmpty(S::Hot))
            return TButtonPicture::Hot;
        if (focused && showFocus && !b.IsEmpty(S::UpAndFocused))
            return TButtonPicture::UpAndFocused;
        return TButtonPicture::Up;
    case TButtonPaintState::Disabled:
        return b.IsEmpty(S::Disabled) ? TButtonPicture::GreyedUp : TButtonPicture::Disabled;
    case TButtonPaintState::Pressed:
        return b.IsEmpty(S::Down) ? TButtonPicture::Up : TButtonPicture::Down;
    case TButtonPaintState::StayDown:
        if (!b.IsEmpty(S::StayDown))
            return TButtonPicture::StayDown;
        return b.IsEmpty(S::Down) ? TButtonPicture::Up : TButtonPicture::Down;
    }
    return TButtonPicture::Up;
}

QImage TBmpButton::GreyedCopy(const QImage& picture, const QColor& keyColor)
{
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    QImage result(source.size(), QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    // The shape is every pixel that is neither the key colour nor (near) white, as a
    // monochrome copy of the picture would keep it.
    const QRgb keyColour = keyColor.rgb();
    auto inShape = [&](int x, int y) {
        const QRgb pixel = source.pixel(x, y);
        return !IsKey(pixel, keyColour) && qGray(pixel) < 224;
    };
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            if (inShape(x, y) && x + 1 < source.width() && y + 1 < source.height())
                result.setPixel(x + 1, y + 1, HighlightColor.rgba());
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            if (inShape(x, y))
                result.setPixel(x, y, ShadowColor.rgba());
    return result;
}

QSize TBmpButton::sizeHint() const
{
    return FBitmaps.Up().size();
}

void TBmpButton::BitmapsChanged()
{
    FPixmaps.clear();
    // Size mode button-to-bitmap; no border, so nothing is added to the picture's size.
    resize(FBitmaps.Up().isNull() ? QSize(0, 0) : FBitmaps.Up().size());
    update();
}

const QPixmap& TBmpButton::Pixmap(TButtonPicture picture)
{
    auto found = FPixmaps.find(picture);
    if (found != FPixmaps.end())
        return found->second;
    const QColor key = FBitmaps.TransparentColor();
    QImage image;
    switch (picture) {
    case TButtonPicture::Up: image = Masked(FBitmaps.Up(), key); break;
    case TButtonPicture::UpAndFocused: image = Masked(FBitmaps.UpAndFocused(), key); break;
    case TButtonPicture::Disabled: image = Masked(FBitmaps.Disabled(), key); break;
    case TButtonPicture::Down: image = Masked(FBitmaps.Down(), key); break;
    case TButtonPicture::StayDown: image = Masked(FBitmaps.StayDown(), key); break;
    case TButtonPicture::Hot: image = Masked(FBitmaps.Hot(), key); break;
    case TButtonPicture::GreyedUp: image = GreyedCopy(FBitmaps.Up(), key); break;
    case TButtonPicture::None: break;
    }
    return FPixmaps.emplace(picture, QPixmap::fromImage(std::move(image))).first->second;
}

void TBmpButton::paintEvent(QPaintEvent*)
{
    SyncEnabledState();
    const TButtonPicture picture = CurrentPicture();
    if (picture == TButtonPicture::None)
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, Pixmap(picture));
}

void TBmpButton::SyncEnabledState()
{
    if (!isEnabled()) {
        FState = TButtonPaintState::Disabled;
        FTracking = false;
        FTrackingByKey = false;
    } else if (FState == TButtonPaintState::Disabled) {
        FState = RestState();
    }
}

void TBmpButton::SetPaintState(TButtonPaintState state)
{
    if (FState == state)
        return;
    FState = state;
    update();
}

void TBmpButton::enterEvent(QEnterEvent*)
{
    FPointerOver = true;
    if (!FBitmaps.Hot().isNull())
        update();
}

void TBmpButton::leaveEvent(QEvent*)
{
    FPointerOver = false;
    if (!FBitmaps.Hot().isNull())
        update();
}

bool TBmpButton::HoldsFocus() const
{
    // On a window that is not (yet) active the focus is only recorded, not given; it is
    // the button's all the same, as it will be once the window becomes active.
    return hasFocus() || window()->focusWidget() == this;
}

void TBmpButton::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!isEnabled())
        return;
    if (!HoldsFocus() && window()->isVisible())
        setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton || !HoldsFocus())
        return;
    FTracking = true;
    FTrackingByKey = false;
    FState = TButtonPaintState::Pressed;
    update();
}

void TBmpButton::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!FTracking || FTrackingByKey)
        return;
    const bool inside = rect().contains(event->position().toPoint());
    SetPaintState(inside ? TButtonPaintState::Pressed : RestState());
}

void TBmpButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !FTracking || FTrackingByKey)
        return;
    FTracking = false;
    FState = RestState();
    update();
    if (rect().contains(event->position().toPoint()))
        emit Click();
}

void TBmpButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        emit Click();
        return;
    case Qt::Key_Space:
        event->accept();
        if (!isEnabled() || event->isAutoRepeat())
            return;
        FTracking = true;
        FTrackingByKey = true;
        SetPaintState(TButtonPaintState::Pressed);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TBmpButton::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Space) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // Held keys repeat as release/press pairs; only the real release counts. A release
    // whose press went to another control is not a click of this one.
    if (event->isAutoRepeat() || !FTracking || !FTrackingByKey)
        return;
    FTracking = false;
    FTrackingByKey = false;
    SetPaintState(RestState());
    emit Click();
}

void TBmpButton::focusInEvent(QFocusEvent* event)
{
    FFocused = true;
    update();
    QWidget::focusInEvent(event);
}

void TBmpButton::focusOutEvent(QFocusEvent* event)
{
    FFocused = false;
    // Space held while the focus moves away is no click.
    if (FTracking && FTrackingByKey) {
        FTracking = false;
        FTrackingByKey = false;
        FState = RestState();
    }
    update();
    QWidget::focusOutEvent(event);
}

void TBmpButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        SyncEnabledState();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace widgets
