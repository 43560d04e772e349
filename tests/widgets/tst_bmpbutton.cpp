// The bitmap button: which picture it draws, and how pointer, focus and keys move it.

#include "PlainWindow.h"

#include "widgets/TBmpButton.h"

#include <QSignalSpy>
#include <QTest>

using namespace widgets;

namespace {

// Olive pixels are drawn as transparent by default: a column of them shows Face through in
// DrawsChosenPictureOverParentFace. They become opaque once SetTransparentColor picks another
// colour.
const QColor Olive(0x80, 0x80, 0x00);
// Face differs from every slot colour, so a grab that reads Face proves the button left that pixel
// undrawn.
const QColor Face(0x00, 0x00, 0xFF); // the parent's face behind the button

// The default 20x10 matches the button, which sizes itself to Up, so {19, 9} is its bottom-right
// pixel. Format_RGB32 has no alpha, so any transparency must come from the key colour.
QImage Solid(const QColor& color, QSize size = {20, 10})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// One distinct colour per slot, so a grab tells which picture was drawn.
const QColor UpColor(0xC8, 0x00, 0x00);
const QColor UpAndFocusedColor(0xC8, 0x64, 0x00);
const QColor DisabledColor(0x64, 0x64, 0x64);
const QColor DownColor(0x00, 0xC8, 0x00);
const QColor StayDownColor(0x00, 0xC8, 0xC8);
const QColor HotColor(0xFF, 0xA5, 0x00);

// Names are split on spaces with empty parts skipped, so "" fills nothing (the "empty set" row)
// and doubled spaces are harmless. An unknown name stops the run through qFatal instead of
// silently leaving a slot empty.
void Fill(TButtonBitmaps& bitmaps, const QString& names)
{
    for (const QString& name : names.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (name == "Up") bitmaps.SetUp(Solid(UpColor));
        else if (name == "UpAndFocused") bitmaps.SetUpAndFocused(Solid(UpAndFocusedColor));
        else if (name == "Disabled") bitmaps.SetDisabled(Solid(DisabledColor));
        else if (name == "Down") bitmaps.SetDown(Solid(DownColor));
        else if (name == "StayDown") bitmaps.SetStayDown(Solid(StayDownColor));
        else if (name == "Hot") bitmaps.SetHot(Solid(HotColor));
        else qFatal("unknown slot %s", qPrintable(name));
    }
}

// A shown, active window whose face is plain Face, with buttons on it.
class TWindow : public TPlainWindow {
public:
    // At 200x100 the window holds buttons at x 10 and 50 and still leaves the parking point {195,
    // 95} outside both.
    TWindow() : TPlainWindow(Face, {200, 100}) {}
    // The default slots lack UpAndFocused, so focus never changes the picture in the pointer and
    // key checks. A button at {10, 10} sized to a 20x10 Up covers window x 10..29, y 10..19.
    TBmpButton* AddButton(QPoint at, const QString& names = "Up Hot Down")
    {
        auto* button = new TBmpButton(this);
        Fill(button->Bitmaps(), names);
        button->move(at);
        return button;
    }
    // It returns bool rather than verifying itself because QVERIFY expands to a bare return, which
    // only compiles in a void function, so each caller wraps it in QVERIFY.
    bool ShowActive()
    {
        show();
        activateWindow();
        if (!QTest::qWaitForWindowActive(this))
            return false;
        // The pointer starts away from every button, whatever the last test left.
        QTest::mouseMove(this, {195, 95});
        return true;
    }
    // The colour shown at a point of the button, as the window draws it.
    QColor ShownAt(TBmpButton* button, QPoint point)
    {
        // grab renders the window over the button's rectangle, so pixels the button leaves
        // transparent read as the window face. The grab's origin is the button's top-left, so
        // point is in button coordinates. Rendering happens on demand, so no event-loop wait is
        // needed before reading.
        return grab(button->geometry()).toImage().pixelColor(point);
    }
};

} // namespace

// These declarations let QTest::addColumn and QFETCH carry the two enums in data rows.
Q_DECLARE_METATYPE(TButtonPaintState)
Q_DECLARE_METATYPE(TButtonPicture)

class TestBmpButton : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs ChoosePicture once per row added by this _data slot; the other slots each run
    // once, in declaration order.
    void ChoosePicture_data();
    void ChoosePicture();
    void DrawsChosenPictureOverParentFace();
    void KeyColourChangeRedraws();
    void DisabledDrawsGreyedUpOrDisabledPicture();
    void DisablingEndsTracking();
    void NoUpDrawsNothing();
    void SizesToUpOnEveryChange();
    void SwapUpAndHotNotifiesAndKeepsSize();
    void HotWhilePointerOver();
    void PressTrackRelease();
    void ReleaseOutsideFiresNoClick();
    void SlideBackInsideFiresClick();
    void PressedWithoutDownShowsUp();
    void OtherButtonsTakeFocusOnly();
    void EnterFiresAtOnce();
    void SpaceDownShowsPressedUpFires();
    void SpaceReleaseWithoutPressIsNoClick();
    void FocusedPictureNeedsFocusDisplay();
};

// Each row gives the filled slots, paint state, pointer-over, focused and show-focus flags, and
// the expected picture. The rows pin this order: without Up, only a disabled button holding
// Disabled draws. Disabled beats pointer and focus and falls back to GreyedUp. Pressed uses Down,
// else Up. StayDown uses StayDown, then Down, then Up. At rest, Hot needs the pointer over;
// UpAndFocused needs focus plus show-focus; otherwise Up.
void TestBmpButton::ChoosePicture_data()
{
    QTest::addColumn<QString>("filled");
    QTest::addColumn<TButtonPaintState>("state");
    QTest::addColumn<bool>("over");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("showFocus");
    QTest::addColumn<TButtonPicture>("expected");

    using S = TButtonPaintState;
    using P = TButtonPicture;
    const QString all = "Up UpAndFocused Disabled Down StayDown Hot";
    QTest::newRow("rest plain") << "Up" << S::Rest << false << false << true << P::Up;
    QTest::newRow("rest over with Hot") << all << S::Rest << true << true << true << P::Hot;
    // Pointer over but no Hot slot: the focus rule is tried next, so UpAndFocused wins here.
    QTest::newRow("rest over without Hot falls to focused") << "Up UpAndFocused" << S::Rest << true << true << true << P::UpAndFocused;
    QTest::newRow("rest over without Hot") << "Up" << S::Rest << true << false << true << P::Up;
    QTest::newRow("rest focused") << all << S::Rest << false << true << true << P::UpAndFocused;
    // Focus alone is not enough; with show-focus off, Up is chosen although UpAndFocused is
    // filled.
    QTest::newRow("rest focused, focus display off") << all << S::Rest << false << true << false << P::Up;
    QTest::newRow("rest focused without UpAndFocused") << "Up Hot" << S::Rest << false << true << true << P::Up;
    // Pointer and focus are both set, yet Disabled wins.
    QTest::newRow("disabled with Disabled") << all << S::Disabled << true << true << true << P::Disabled;
    QTest::newRow("disabled without Disabled: greyed Up") << "Up Hot Down" << S::Disabled << false << false << true << P::GreyedUp;
    QTest::newRow("disabled, Disabled but no Up") << "Disabled" << S::Disabled << false << false << true << P::Disabled;
    QTest::newRow("pressed with Down") << "Up Down Hot" << S::Pressed << true << true << true << P::Down;
    // The pointer is over and Hot is filled, but a pressed button never falls back to Hot, only to
    // Up.
    QTest::newRow("pressed without Down") << "Up Hot" << S::Pressed << true << true << true << P::Up;
    QTest::newRow("stay-down with StayDown") << all << S::StayDown << false << false << true << P::StayDown;
    QTest::newRow("stay-down, Down only") << "Up Down" << S::StayDown << false << false << true << P::Down;
    // Hot is ignored in the stay-down state even with the pointer over.
    QTest::newRow("stay-down, Up only") << "Up Hot" << S::StayDown << true << false << true << P::Up;
    // Without Up nothing is drawn, except a disabled button holding a Disabled picture.
    QTest::newRow("no Up at rest") << "Hot Down Disabled" << S::Rest << true << false << true << P::None;
    QTest::newRow("no Up pressed") << "Down" << S::Pressed << false << false << true << P::None;
    QTest::newRow("no Up disabled, no Disabled") << "Hot" << S::Disabled << false << false << true << P::None;
    QTest::newRow("empty set") << "" << S::Rest << false << false << true << P::None;
}

// ChoosePicture is static, so the choice is checked with a bare TButtonBitmaps and no widget or
// window.
void TestBmpButton::ChoosePicture()
{
    QFETCH(QString, filled);
    QFETCH(TButtonPaintState, state);
    QFETCH(bool, over);
    QFETCH(bool, focused);
    QFETCH(bool, showFocus);
    QFETCH(TButtonPicture, expected);
    TButtonBitmaps bitmaps;
    Fill(bitmaps, filled);
    QCOMPARE(TBmpButton::ChoosePicture(bitmaps, state, over, focused, showFocus), expected);
}

void TestBmpButton::DrawsChosenPictureOverParentFace()
{
    TWindow window;
    TBmpButton* button = window.AddButton({10, 10}, "");
    QImage up = Solid(UpColor);
    for (int y = 0; y < up.height(); ++y)
        up.setPixelColor(0, y, Olive); // a key-coloured left column
    button->Bitmaps().SetUp(up);
    QVERIFY(window.ShowActive());
    QCOMPARE(button->CurrentPicture(), TButtonPicture::Up);
    QCOMPARE(window.ShownAt(button, {0, 5}), Face);
    QCOMPARE(window.ShownAt(button, {1, 5}), UpColor);
    QCOMPARE(window.ShownAt(button, {19, 9}), UpColor);
}

// Once UpColor becomes the key colour, the old body turns transparent and the Olive pixel becomes
// opaque. One setter call gives exactly one Changed, and the redraw follows from it.
void TestBmpButton::KeyColourChangeRedraws()
{
    TWindow window;
    TBmpButton* button = window.AddButton({10, 10}, "");
    QImage up = Solid(UpColor);
    // Only pixel (0, 0) is Olive, so it is the only one that stays visible after the key colour
    // changes.
    up.setPixelColor(0, 0, Olive);
    button->Bitmaps().SetUp(up);
    QVERIFY(window.ShowActive());
    QSignalSpy changed(&button->Bitmaps(), &TButtonBitmaps::Changed);
    button->Bitmaps().SetTransparentColor(UpColor);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(window.ShownAt(button, {0, 0}), Olive);
    QCOMPARE(window.ShownAt(button, {5, 5}), Face);
}

void TestBmpButton::DisabledDrawsGreyedUpOrDisabledPicture()
{
    TWindow window;
    // Hot and Down are filled but Up is set separately below. With the pointer parked away, a
    // disabled button has only Up to grey.
    TBmpButton* button = window.AddButton({10, 10}, "Hot Down");
    // A dark shape (left half) on white: the copy shows the shape in shadow grey with a
    // highlight one pixel down and right, and leaves the white part transparent.
    QImage up = Solid(Qt::white);
    // This loop covers x 0..9 and y 0..9, the left half of the 20x10 image, so the shape's right
    // edge is x = 9 and its highlight lands on x = 10.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            up.setPixelColor(x, y, QColor(0x20, 0x20, 0x20));
    button->Bitmaps().SetUp(up);
    QVERIFY(window.ShowActive());
    // With no Disabled slot yet, disabling selects GreyedUp, a copy built from Up.
    button->setEnabled(false);
    QCOMPARE(button->PaintState(), TButtonPaintState::Disabled);
    QCOMPARE(button->CurrentPicture(), TButtonPicture::GreyedUp);
    QCOMPARE(window.ShownAt(button, {3, 3}), QColor(0x80, 0x80, 0x80));
    QCOMPARE(window.ShownAt(button, {10, 5}), QColor(Qt::white)); // highlight right of the shape
    QCOMPARE(window.ShownAt(button, {15, 5}), Face);

    // Filling Disabled while disabled switches the picture at once, through the Changed
    // notification.
    button->Bitmaps().SetDisabled(Solid(DisabledColor));
    QCOMPARE(button->CurrentPicture(), TButtonPicture::Disabled);
    QCOMPARE(window.ShownAt(button, {15, 5}), DisabledColor);

    button->setEnabled(true);
    QCOMPARE(button->PaintState(), TButtonPaintState::Rest);
    // Back at rest, Up is drawn as it is, so its white right half is opaque again.
    QCOMPARE(window.ShownAt(button, {15, 5}), QColor(Qt::white));
}

// Pressing starts tracking and disabling ends it. Re-enabling returns to Rest, not Pressed, so the
// later release finds no tracking and fires no click.
void TestBmpButton::DisablingEndsTracking()
{
    TWindow window;
    TBmpButton* button = window.AddButton({10, 10});
    QVERIFY(window.ShowActive());
    QSignalSpy clicks(button, &TBmpButton::Click);
    QTest::mousePress(button, Qt::LeftButton, {}, {5, 5});
    QVERIFY(button->Tracking());
    button->setEnabled(false);
    QVERIFY(!button->Tracking());
    QCOMPARE(button->PaintState(), TButtonPaintState::Disabled);
    button->setEnabled(true);
    QCOMPARE(button->PaintState(), TButtonPaintState::Rest);
    QTest::mouseRelease(button, Qt::LeftButton, {}, {5, 5});
    QCOMPARE(clicks.count(), 0);
}

void TestBmpButton::NoUpDrawsNothing()
{
    TWindow window;
    TBmpButton* button = window.AddButton({10, 10}, "Hot Down");
    // The button takes its size from Up, which is absent here, so this resize gives the grab a
    // 20x10 area.
    button->resize(20, 10);
    QVERIFY(window.ShowActive());
    QCOMPARE(button->CurrentPicture(), TButtonPicture::None);
    QCOMPARE(window.ShownAt(button, {5, 5}), Face);
}

void TestBmpButton::SizesToUpOnEveryChange()
{
    // A parentless button that is never shown is enough, since sizing follows bitmap changes
    // alone. With no Up it starts at 0x0.
    TBmpButton button;
    QCOMPARE(button.size(), QSize(0, 0));
    button.Bitmaps().SetUp(Solid(UpColor, {189, 32}));
    QCOMPARE(button.size(), QSize(189, 32));
    button.resize(50, 50);
    // The 25x36 Hot and the manual 50x50 are both ignored: any slot change resizes to Up's 189x32.
    button.Bitmaps().SetHot(Solid(HotColor, {25, 36})); // any change re-sizes to Up
    QCOMPARE(button.size(), QSize(189, 32));
    button.Bitmaps().SetUp(Solid(UpColor, {25, 19}));
    QCOMPARE(button.size(), QSize(25, 19));
}

void TestBmpButton::SwapUpAndHotNotifiesAndKeepsSize()
{
    TWindow window;
    TBmpButton* button = window.AddButton({10, 10}, "");
    button->Bitmaps().SetUp(Solid(UpColor, {189, 32}));
    button->Bitmaps().SetHot(Solid(HotColor, {189, 32}));
    QVERIFY(window.ShowActive());
    QSignalSpy changed(&button->Bitmaps(), &TButtonBitmaps::Changed);

    TButtonBitmaps& b = button->Bitmaps();
    // Hot is copied before SetHot overwrites it. Each setter emits its own Changed, giving the two
    // counted below.
    const QImage temporary = b.Hot();
    b.SetHot(b.Up());
    b.SetUp(temporary);

    QCOMPARE(changed.count(), 2);
    // Both pictures are 189x32, so the swap leaves the size unchanged.
    QCOMPARE(button->size(), QSize(189, 32));
    QCOMPARE(window.ShownAt(button, {5, 5}), HotColor); // orange at rest
    QTest::mouseMove(button, {5, 5});
    // PointerOver follows enter events delivered through the event loop, so QTRY_VERIFY polls
    // until it flips.
    QTRY_VERIFY(button->PointerOver());
    QCOMPARE(window.ShownAt(button, {5, 5}), UpColor); // dark on hover
}

void TestBmpButton::HotWhilePointerOver()
{
    TWindow window;
    TBmpButton* button = window.AddButton({10, 10});
    QVERIFY(window.ShowActive());
    QTest::mouseMove(&window, {150, 80});
    QTest::mouseMove(button, {5, 5});
    QTRY_VERIFY(button->PointerOver());
    QCOMPARE(button->CurrentPicture(), TButtonPicture::Hot);
    QCOMPARE(window.ShownAt(button, {5, 5}), HotColor);
    QTest::mouseMove(&window, {150, 80});
    // Leaving likewise arrives as an event, so the state is polled before the picture check shows
    // Up again.
    QTRY_VERIFY(!button->PointerOver());
    QCOMPARE(window.ShownAt(button, {5, 5}), UpColor);
}

void TestBmpButton::PressTrackRelease()
{
    TWindow window;
    TBmpButton* button = window.AddButton({10, 10});
    QVERIFY(window.ShowActive());
    QSignalSpy clicks(button, &TBmpButton::Click);
    // A left press gives focus, starts tracking and shows Down. Click waits for the release.
    QTest::mousePress(button, Qt::LeftButton, {}, {5, 5});
    QVERIFY(button->hasFocus());
    QVERIFY(button->Tracking());
    QCOMPARE(button->PaintState(), TButtonPaintState::Pressed);
    QCOMPARE(button->CurrentPicture(), TButtonPicture::Down);
    QCOMPARE(window.ShownAt(button, {5, 5}), DownColor);
    QCOMPARE(clicks.count(), 0);
    QTest::mouseRelease(button, Qt::LeftButton, {}, {5, 5});
    QCOMPARE(clicks.count(), 1);
    QVERIFY(!button->Tracking());
    QCOMPARE(button->PaintState(), TButtonPaintState::Rest);
}

void TestBmpButton::ReleaseOutsideFiresNoClick()
{
    TWindow window;
    TBmpButton* button = window.AddButton({10, 10});
    QVERIFY(window.ShowActive());
    QSignalSpy clicks(button, &TBmpButton::Click);
    QTest::mousePress(button, Qt::LeftButton, {}, {5, 5});
    // {60, 40} lies outside the 20x10 button: the picture returns to Rest while tracking
    // continues.
    QTest::mouseMove(button, {60, 40});
    QCOMPARE(button->PaintState(), TButtonPaintState::Rest);
    QVERIFY(button->Tracking());
    // A release outside ends tracking without a click.
    QTest::mouseRelease(button, Qt::LeftButton, {}, {60, 40});
    QCOMPARE(clicks.count(), 0);
    QVERIFY(!button->Tracking());
    QCOMPARE(button->PaintState(), TButtonPaintState::Rest);
}

void TestBmpButton::SlideBackInsideFiresClick()
{
    TWindow window;
    TBmpButton* button = window.AddButton({10, 10});
    QVERIFY(window.ShowActive());
    QSignalSpy clicks(button, &TBmpButton::Click);
    QTest::mousePress(button, Qt::LeftButton, {}, {5, 5});
    // Moving to x = -5 leaves the button and shows Rest. Moving back to {19, 9}, the last pixel
    // inside, restores Pressed, so the release there counts.
    QTest::mouseMove(button, {-5, 5});
    QCOMPARE(button->PaintState(), TButtonPaintState::Rest);
    QTest::mouseMove(button, {19, 9});
    QCOMPARE(button->PaintState(), TButtonPaintState::Pressed);
    QCOMPARE(window.ShownAt(button, {5, 5}), DownColor);
    QTest::mouseRelease(button, Qt::LeftButton, {}, {19, 9});
    QCOMPARE(clicks.count(), 1);
}

void TestBmpButton::PressedWithoutDownShowsUp()
{
    TWindow window;
    // With no Down slot, a press shows Up even with the pointer over. After the release, the
    // pointer is still over and Hot returns.
    TBmpButton* button = window.AddButton({10, 10}, "Up Hot"); // an item button
    QVERIFY(window.ShowActive());
    QTest::mouseMove(button, {5, 5});
    QTRY_VERIFY(button->PointerOver());
    QTest::mousePress(button, Qt::LeftButton, {}, {5, 5});
    QCOMPARE(button->CurrentPicture(), TButtonPicture::Up);
    QCOMPARE(window.ShownAt(button, {5, 5}), UpColor);
    QTest::mouseRelease(button, Qt::LeftButton, {}, {5, 5});
    QCOMPARE(window.ShownAt(button, {5, 5}), HotColor);
}

void TestBmpButton::OtherButtonsTakeFocusOnly()
{
    TWindow window;
    TBmpButton* first = window.AddButton({10, 10});
    TBmpButton* second = window.AddButton({50, 10});
    QVERIFY(window.ShowActive());
    first->setFocus();
    QVERIFY(first->hasFocus());
    QSignalSpy clicks(second, &TBmpButton::Click);
    // Right and middle presses only move focus and raise FocusFlag: no tracking, no Pressed state,
    // no click. First takes focus back each round, so second must gain it anew every time.
    for (Qt::MouseButton other : {Qt::RightButton, Qt::MiddleButton}) {
        first->setFocus();
        QTest::mousePress(second, other, {}, {5, 5});
        QVERIFY(second->hasFocus());
        QVERIFY(second->FocusFlag());
        QVERIFY(!second->Tracking());
        QCOMPARE(second->PaintState(), TButtonPaintState::Rest);
        QTest::mouseRelease(second, other, {}, {5, 5});
    }
    QCOMPARE(clicks.count(), 0);
}

void TestBmpButton::EnterFiresAtOnce()
{
    TWindow window;
    TBmpButton* button = window.AddButton({10, 10});
    QVERIFY(window.ShowActive());
    button->setFocus();
    QSignalSpy clicks(button, &TBmpButton::Click);
    // Return fires on the press itself and never enters Pressed. After its release, the keypad
    // Enter click raising the count to exactly 2 shows that releasing Return added nothing.
    QTest::keyPress(button, Qt::Key_Return);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(button->PaintState(), TButtonPaintState::Rest);
    QTest::keyRelease(button, Qt::Key_Return);
    QTest::keyClick(button, Qt::Key_Enter); // the keypad's Enter too
    QCOMPARE(clicks.count(), 2);
}

void TestBmpButton::SpaceDownShowsPressedUpFires()
{
    TWindow window;
    TBmpButton* button = window.AddButton({10, 10});
    QVERIFY(window.ShowActive());
    button->setFocus();
    QSignalSpy clicks(button, &TBmpButton::Click);
    // Space differs from Return: the press only shows Pressed and starts tracking, and the click
    // comes on the release.
    QTest::keyPress(button, Qt::Key_Space);
    QCOMPARE(button->PaintState(), TButtonPaintState::Pressed);
    QVERIFY(button->Tracking());
    QCOMPARE(window.ShownAt(button, {5, 5}), DownColor);
    // Held: the key repeats as release/press pairs, which are no click.
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Space, {}, " ", true);
    QKeyEvent repeatPress(QEvent::KeyPress, Qt::Key_Space, {}, " ", true);
    QApplication::sendEvent(button, &repeatRelease);
    QApplication::sendEvent(button, &repeatPress);
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(button->PaintState(), TButtonPaintState::Pressed);
    QTest::keyRelease(button, Qt::Key_Space);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(button->PaintState(), TButtonPaintState::Rest);
    QVERIFY(!button->Tracking());
    QCOMPARE(window.ShownAt(button, {5, 5}), UpColor);
}

void TestBmpButton::SpaceReleaseWithoutPressIsNoClick()
{
    TWindow window;
    TBmpButton* first = window.AddButton({10, 10});
    TBmpButton* second = window.AddButton({50, 10});
    QVERIFY(window.ShowActive());
    first->setFocus();
    QSignalSpy firstClicks(first, &TBmpButton::Click);
    QSignalSpy secondClicks(second, &TBmpButton::Click);
    QTest::keyPress(first, Qt::Key_Space);
    // Losing focus while Space is held returns the first button to Rest. The release then goes to
    // the second, which saw no press, so neither button fires.
    second->setFocus(); // the focus moves away while Space is held
    QCOMPARE(first->PaintState(), TButtonPaintState::Rest);
    QTest::keyRelease(second, Qt::Key_Space);
    QCOMPARE(firstClicks.count(), 0);
    QCOMPARE(secondClicks.count(), 0);
}

void TestBmpButton::FocusedPictureNeedsFocusDisplay()
{
    TWindow window;
    TBmpButton* button = window.AddButton({10, 10}, "Up UpAndFocused");
    TBmpButton* other = window.AddButton({50, 10});
    QVERIFY(window.ShowActive());
    // Focus starts on the other button, so this one shows plain Up.
    other->setFocus();
    QCOMPARE(window.ShownAt(button, {5, 5}), UpColor);
    button->setFocus();
    QCOMPARE(window.ShownAt(button, {5, 5}), UpAndFocusedColor);
    // The button keeps focus, but with focus display off, Up is drawn again.
    button->SetShowFocus(false);
    QCOMPARE(window.ShownAt(button, {5, 5}), UpColor);
}

// QTEST_MAIN builds the application and runs every private slot. Because TestBmpButton is declared
// with Q_OBJECT in this .cpp, the moc output is included right after.
QTEST_MAIN(TestBmpButton)
#include "tst_bmpbutton.moc"
