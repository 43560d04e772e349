#pragma once
// A borderless button drawn entirely from pictures (TButtonBitmaps). It takes the size of
// its Up picture, draws the picture chosen from its paint state, pointer and focus at its
// top-left corner and leaves out the pixels in the key colour, so the parent's face shows
// through them. It has no caption and no focus rectangle.
//
// Pointer and keys: the pointer entering or leaving repaints only when there is a Hot
// picture; any mouse button takes the focus; a left press shows the pressed state and
// tracks the pointer, and the release fires Click() only inside the button; Enter fires
// Click() at once; Space shows the pressed state while held and fires on release.

#include "TButtonBitmaps.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <map>

namespace widgets {

enum class TButtonPaintState { Rest, Disabled, Pressed, StayDown };

// Which picture a paint draws. GreyedUp is the embossed grey copy of Up made for a
// disabled button without a Disabled picture; None means nothing is drawn.
enum class TButtonPicture { None, Up, UpAndFocused, Disabled, Down, StayDown, Hot, GreyedUp };

class TBmpButton : public QWidget {
    Q_OBJECT
public:
    explicit TBmpButton(QWidget* parent = nullptr);

    TButtonBitmaps& Bitmaps() { return FBitmaps; }
    const TButtonBitmaps& Bitmaps() const { return FBitmaps; }

    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

    // Focus display: whether UpAndFocused is used while the button has the focus.
    bool ShowFocus() const { return FShowFocus; }
    void SetShowFocus(bool value);

    // Grouping. With a group index other than 0 a button can stay down (SetDown(true)).
    // Buttons here are never grouped; there is no exclusivity between group members.
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int index);
    bool Down() const { return FDown; }
    void SetDown(bool value);

    TButtonPaintState PaintState() const;
    bool PointerOver() const { return FPointerOver; }
    bool FocusFlag() const { return FFocused; }
    bool Tracking() const { return FTracking; }

    // The picture the next paint draws.
    TButtonPicture CurrentPicture() const;

    // The choice table, first matching row wins.
    static TButtonPicture ChoosePicture(const TButtonBitmaps& bitmaps, TButtonPaintState state,
                                        bool pointerOver, bool focused, bool showFocus);
    // The greyed, embossed copy of a picture: its dark shape in the shadow colour with a
    // highlight one pixel down and right; everything else (key colour included) transparent.
    static QImage GreyedCopy(const QImage& picture, const QColor& keyColor);

    QSize sizeHint() const override;

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BitmapsChanged();
    void SetPaintState(TButtonPaintState state);
    TButtonPaintState RestState() const;
    void SyncEnabledState();
    bool HoldsFocus() const;
    const QPixmap& Pixmap(TButtonPicture picture);

    TButtonBitmaps FBitmaps;
    int FTag = 0;
    bool FShowFocus = true;
    int FGroupIndex = 0;
    bool FDown = false;
    TButtonPaintState FState = TButtonPaintState::Rest;
    bool FPointerOver = false;
    bool FFocused = false;
    bool FTracking = false;
    bool FTrackingByKey = false;
    // Pictures with the key colour made transparent, built on first use.
    std::map<TButtonPicture, QPixmap> FPixmaps;
};

} // namespace widgets
