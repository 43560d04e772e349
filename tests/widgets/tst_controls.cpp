// The label, the log memo, the push button and the window font.

#include "PlainWindow.h"

#include "platform/Exceptions.h"
#include "widgets/SkinFont.h"
#include "widgets/TSkinButton.h"
#include "widgets/TSkinLabel.h"
#include "widgets/TSkinMemo.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace widgets;

namespace {

// Pure blue fill the window paints. The transparency test compares a grabbed pixel to this colour,
// which only matches if the label paints no background over that spot.
const QColor Face(0x00, 0x00, 0xFF);

// A window with a plain face that counts the mouse presses reaching it.
class TWindow : public TPlainWindow {
public:
    // Presses counts only the presses delivered to the window itself. A press on a child widget
    // reaches it only if that child ignores the event.
    TWindow() : TPlainWindow(Face, {600, 100}) {}
    int Presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++Presses; }
};

} // namespace

class TestControls : public QObject {
    Q_OBJECT
private slots:
    void LabelSizesItselfToText();
    void FixedLabelKeepsItsSize();
    void LabelIsTransparentAndKeepsPresses();
    void MemoKeepsLinesAsBytes();
    void MemoTakesAMillionLines();
    void MemoShowsItsTail();
    void SkinButtonClicksFromCodeWhileHidden();
    void FontFallsBackToInstalledCjk();
    void SongTextIsCrispAtItsBitmapSizes();
};

// Auto-size is the label's starting state. Each SetCaption or font change re-measures the caption
// and resizes the label, while its top-left corner stays where move put it.
void TestControls::LabelSizesItselfToText()
{
    TSkinLabel label;
    // A negative height is used here. FontFallsBackToInstalledCjk shows that -12 and 12 both give
    // a 12-pixel font.
    label.setFont(SkinFont(QStringLiteral("宋体"), -12));
    label.move(336, 16);
    const QString text = QStringLiteral("威胁级别：普通状态  IP：127.0.0.1");
    label.SetCaption(text);
    const QFontMetrics metrics(label.font());
    // The expected size comes from the label's own font, so it is the horizontal advance of the
    // whole caption by one line height.
    QCOMPARE(label.size(), QSize(metrics.horizontalAdvance(text), metrics.height()));
    QCOMPARE(label.pos(), QPoint(336, 16));
    QCOMPARE(label.Caption(), text);

    label.SetCaption(QStringLiteral("x"));
    // Re-measuring also shrinks the label: a one-character caption gives a one-character width.
    QCOMPARE(label.width(), metrics.horizontalAdvance(QStringLiteral("x")));
    // A new font re-sizes too.
    label.setFont(SkinFont(QStringLiteral("宋体"), -24));
    // Only the font changed here, yet the height follows the new 24-pixel metrics.
    QCOMPARE(label.height(), QFontMetrics(label.font()).height());
}

void TestControls::FixedLabelKeepsItsSize()
{
    TSkinLabel label;
    // With auto-size off, neither a 200-character caption nor an empty one changes the size set by
    // resize.
    label.SetAutoSize(false);
    label.resize(513, 12);
    label.SetCaption(QString(200, QLatin1Char('W')));
    QCOMPARE(label.size(), QSize(513, 12));
    label.SetCaption(QString());
    QCOMPARE(label.size(), QSize(513, 12));
}

void TestControls::LabelIsTransparentAndKeepsPresses()
{
    TWindow window;
    auto* label = new TSkinLabel(QStringLiteral("状态栏"), &window);
    label->SetAutoSize(false);
    label->setGeometry(10, 10, 200, 20);
    label->SetFontColor(QColor(0xFF, 0xCC, 0x00));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The grab covers the label's rectangle in window coordinates, but the image is indexed from
    // 0,0. So 190,18 lies inside the 200 by 20 label, to the right of the short caption.
    const QImage shown = window.grab(label->geometry()).toImage();
    QCOMPARE(shown.pixelColor(190, 18), Face); // past the text: the window's face
    bool textDrawn = false;
    // Face has blue 0xFF and the font colour has blue 0, so any glyph pixel pulls blue below 0x80.
    // Only the first 60 columns are scanned, where the caption starts.
    for (int y = 0; y < shown.height() && !textDrawn; ++y)
        for (int x = 0; x < 60 && !textDrawn; ++x)
            textDrawn = shown.pixelColor(x, y).blue() < 0x80; // yellow-ish glyph pixels
    QVERIFY(textDrawn);

    // The press on the label stops there and never reaches the window's handler.
    QTest::mouseClick(label, Qt::LeftButton, {}, {5, 5});
    QCOMPARE(window.Presses, 0);
    // A press on bare window area outside the label is counted once.
    QTest::mouseClick(&window, Qt::LeftButton, {}, {400, 80});
    QCOMPARE(window.Presses, 1);
}

void TestControls::MemoKeepsLinesAsBytes()
{
    TSkinMemo memo;
    const std::string gbk = "\xD6\xB4\xD0\xD0\xCD\xEA\xB3\xC9"; // 执行完成 in GBK
    // The explicit length 3 keeps the embedded NUL, which a C-string constructor would cut off at
    // 'a'.
    const std::string withNul("a\0b", 3);
    memo.AppendLine(gbk);
    memo.AppendLine("");
    memo.AppendLine(withNul);
    memo.AppendLine("trailing blanks  ");
    // Each of the four appends adds one line, empty ones included, and the bytes come back
    // unchanged: non-UTF-8 bytes, NUL and trailing blanks.
    QCOMPARE(memo.LineCount(), std::size_t(4));
    QCOMPARE(memo.Line(0), gbk);
    QCOMPARE(memo.Line(1), std::string());
    QCOMPARE(memo.Line(2), withNul);
    QCOMPARE(memo.Line(3), std::string("trailing blanks  "));
    // Index 4 equals the line count. Reading there throws platform::EStringListError rather than
    // returning an empty string.
    QVERIFY_THROWS_EXCEPTION(platform::EStringListError, memo.Line(4));
}

void TestControls::MemoTakesAMillionLines()
{
    TSkinMemo memo;
    const std::size_t count = 1'000'000;
    for (std::size_t i = 0; i < count; ++i)
        memo.AppendLine("line " + std::to_string(i));
    // The million appends are checked at the first, middle and last index, then once more after
    // one further append past them.
    QCOMPARE(memo.LineCount(), count);
    QCOMPARE(memo.Line(0), std::string("line 0"));
    QCOMPARE(memo.Line(500'000), std::string("line 500000"));
    QCOMPARE(memo.Line(count - 1), std::string("line 999999"));
    memo.AppendLine("after");
    QCOMPARE(memo.Line(count), std::string("after"));
}

void TestControls::MemoShowsItsTail()
{
    // Hidden in the tool; shown here, it paints the last lines and not the first.
    TSkinMemo memo;
    // At 40 pixels high, the 50 empty lines after the row of A's push that row out of view only if
    // the memo scrolls to its tail.
    memo.resize(200, 40);
    memo.AppendLine("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    for (int i = 0; i < 50; ++i)
        memo.AppendLine("");
    QPalette p = memo.palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    memo.setPalette(p);
    auto darkPixels = [&memo] {
        const QImage image = memo.grab().toImage();
        int dark = 0;
        // A 3-pixel margin on each side is left out of the count so the memo's frame is not
        // mistaken for text.
        for (int y = 3; y < image.height() - 3; ++y)
            for (int x = 3; x < image.width() - 3; ++x)
                dark += qGray(image.pixel(x, y)) < 100;
        return dark;
    };
    // No dark pixel means the A row at the top of the text is not on screen.
    QCOMPARE(darkPixels(), 0);
    memo.AppendLine("\xD6\xB4\xD0\xD0\xCD\xEA\xB3\xC9 ZZZZZZZZ");
    // Dark pixels appear once a line with text is appended, because the view follows the newest
    // line.
    QVERIFY(darkPixels() > 0);
}

void TestControls::SkinButtonClicksFromCodeWhileHidden()
{
    TSkinButton button(QStringLiteral("检测更新"));
    button.hide();
    // click() emits clicked even though the button is hidden, and the caption is left as it was.
    QSignalSpy clicked(&button, &QPushButton::clicked);
    button.click();
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(button.text(), QStringLiteral("检测更新"));
}

void TestControls::FontFallsBackToInstalledCjk()
{
    // The families asked for, in order, less those this machine lacks.
    const QStringList wanted{QStringLiteral("宋体"), QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei"),
                             QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Droid Sans Fallback")};
    // The list keeps the order of wanted and drops each family QFontDatabase does not report.
    QStringList installed = wanted;
    installed.removeIf([](const QString& name) { return !QFontDatabase::hasFamily(name); });
    QVERIFY2(!installed.isEmpty(), "no CJK font installed (./scripts/deps installs them)");
    // Both signs of the height map to pixel size 12, and the family list equals the installed
    // subset in asked-for order.
    for (int height : {-12, 12}) {
        const QFont font = SkinFont(QStringLiteral("宋体"), height);
        QCOMPARE(font.pixelSize(), 12);
        QCOMPARE(font.families(), installed);
    }
    // A Latin face that is missing stands in as DejaVu Sans, ahead of the Chinese faces.
    if (!QFontDatabase::hasFamily(QStringLiteral("Tahoma")) && QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")))
        QCOMPARE(SkinFont(QStringLiteral("Tahoma"), 12).families().front(), QStringLiteral("DejaVu Sans"));
    // Where 宋体 is missing the font resolves to an installed CJK family.
    const QString resolved = QFontInfo(SkinFont(QStringLiteral("宋体"), -12)).family();
    // QFontInfo reports the family actually matched, which must be the requested one or one of
    // SkinFallbackFamilies.
    QVERIFY2(resolved == QStringLiteral("宋体") || SkinFallbackFamilies().contains(resolved), qPrintable(resolved));
    // A family that is installed comes first.
    for (const QString& family : QFontDatabase::families().mid(0, 3))
        QCOMPARE(SkinFont(family, -12).families().front(), family);
}

void TestControls::SongTextIsCrispAtItsBitmapSizes()
{
    if (!QFontDatabase::hasFamily(QStringLiteral("AR PL UMing CN")))
        QSKIP("the Song face is not installed (./scripts/deps installs it)");
    // The number of shades text takes when drawn white on black: two where the face's own
    // bitmaps are drawn, a ramp of greys where outlines are smoothed.
    const auto Shades = [](const QFont& font) {
        // The black RGB32 canvas has no alpha. The distinct pixel values are counted, so exactly 2
        // means only black and white, with no grey edge pixels.
        QImage image(400, 40, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("请先检测更新，再执行指令！127.0.0.1"));
        painter.end();
        QSet<QRgb> shades;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                shades.insert(image.pixel(x, y));
        return shades.size();
    };
    const struct {
        QString Family;
        int Height;
        bool Crisp;
    } Cases[] = {
        {QStringLiteral("宋体"), 12, true},   {QStringLiteral("宋体"), -12, true}, {QStringLiteral("宋体"), 16, true},
        {QStringLiteral("宋体"), 24, false},  {QStringLiteral("宋体"), 10, false},
        {QStringLiteral("Tahoma"), 12, false}, // stood in for by a sans face, smoothed
    };
    for (const auto& c : Cases) {
        const int shades = Shades(SkinFont(c.Family, c.Height));
        // On failure, the message gives the family, the height and the shade count found.
        QVERIFY2(c.Crisp ? shades == 2 : shades > 2,
                 qPrintable(QStringLiteral("%1 %2 px: %3 shades").arg(c.Family).arg(c.Height).arg(shades)));
    }
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
