// The dark skin on standard windows and menus, and the standard error box.

#include "widgets/ErrorBox.h"
#include "widgets/TSkinManager.h"
#include "widgets/TSkinMenu.h"
#include "widgets/TSkinStyle.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <functional>

using namespace widgets;

namespace {

// Face is the window and menu face, Silver the normal text, Hot the highlighted row and band, and
// StripEnd the inner edge of the menu's shaded strip.
const QColor Face(0x3B, 0x3B, 0x3B);
const QColor Silver(0xC0, 0xC0, 0xC0);
const QColor Hot(0x29, 0x29, 0x29);
const QColor StripEnd(0x52, 0x52, 0x52);

// Filled from the box while it is on screen. Seen stays false if no box with the error-box object
// name was up.
struct TShownBox {
    bool Seen = false;
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
    Qt::TextFormat Format = Qt::AutoText;
    QColor FaceColor;
    QColor TextColor;
};

// Shows the error box and reads it while it is up, then closes it with OK.
TShownBox ShowAndRead(const QString& message)
{
    TShownBox shown;
    // A zero-delay timer only runs once an event loop processes it. It therefore fires while
    // ShowErrorBox has its box up, reads the box, and closes it by clicking OK so that
    // ShowErrorBox can return.
    QTimer::singleShot(0, [&shown] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            // Only a visible box carrying ErrorBoxObjectName is read, so any other top-level
            // message box is skipped.
            if (!box || !box->isVisible() || box->objectName() != QLatin1String(ErrorBoxObjectName))
                continue;
            shown.Seen = true;
            shown.Title = box->windowTitle();
            shown.Text = box->text();
            shown.Icon = box->icon();
            shown.Buttons = box->standardButtons();
            shown.Format = box->textFormat();
            shown.FaceColor = box->palette().color(QPalette::Window);
            shown.TextColor = box->palette().color(QPalette::WindowText);
            box->button(QMessageBox::Ok)->click();
        }
    });
    ShowErrorBox(message);
    return shown;
}

// Adds the same four fixed captions to any menu and returns it, so a call can be chained.
QMenu& AddItems(QMenu& menu)
{
    for (const char* caption : {"帮助", "获取支持", "关于", "检测更新"})
        menu.addAction(QString::fromUtf8(caption));
    return menu;
}

// The brightest grey in an area: text is drawn smoothed, so its colour is the brightest
// pixel of its strokes, and nothing in the row is brighter.
int Brightest(const QImage& image, const QRect& area)
{
    int brightest = 0;
    // The bounds are inclusive because QRect's right() and bottom() are the last pixel inside the
    // rectangle.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            brightest = std::max(brightest, qGray(image.pixel(x, y)));
    return brightest;
}

} // namespace

class TestSkin : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void ErrorBoxText_data();
    void ErrorBoxText();
    void ApplicationTitle_data();
    void ApplicationTitle();
    void ErrorBoxShowsAndReturns();
    void ErrorBoxTextIsPlain();
    void MenuDrawsItemsStripAndHotItem();
    void MenuOpensAtPointAndAsksForExtraLine();
    void ExtraLineOffTakesNoWidth();
    void MenuItemsChosenWithLeftButtonOnly();
    void ApplySkinsStandardWindows();
};

void TestSkin::cleanup()
{
    // Each test runs this afterwards, hiding any popup left open so it cannot take input or grabs
    // from the next test.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu*>(widget))
            widget->hide();
}

void TestSkin::ErrorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    // A full stop is added unless the text is empty or its last character's code is at or below
    // '.' (0x2E). For example, '-' (0x2D) and '\n' keep their text, while '/' (0x2F), ':' and '。'
    // gain a '.'.
    QTest::newRow("empty stays empty") << "" << "";
    QTest::newRow("letter gets a full stop") << "Access denied" << "Access denied.";
    QTest::newRow("full stop kept") << "Done." << "Done.";
    QTest::newRow("'-' is below '.'") << "a-" << "a-";
    QTest::newRow("'!' is below '.'") << "Failed!" << "Failed!";
    QTest::newRow("')' is below '.'") << "(x)" << "(x)";
    QTest::newRow("blank is below '.'") << "x " << "x ";
    QTest::newRow("CR LF ending") << "System Error.  Code: 5.\r\n" << "System Error.  Code: 5.\r\n";
    QTest::newRow("'/' is above '.'") << "a/" << "a/.";
    QTest::newRow("digit") << "Code 5" << "Code 5.";
    QTest::newRow("':' is above '.'") << "获取配置错误:" << "获取配置错误:.";
    QTest::newRow("Chinese") << QStringLiteral("系统目录为空") << QStringLiteral("系统目录为空.");
    QTest::newRow("ideographic full stop is above '.'") << QStringLiteral("完成。") << QStringLiteral("完成。.");
    QTest::newRow("only a full stop") << "." << ".";
}

void TestSkin::ErrorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, expected);
    // The leading :: selects the free function, which the test slot of the same name would
    // otherwise hide.
    QCOMPARE(::ErrorBoxText(message), expected);
}

void TestSkin::ApplicationTitle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // Only the file name is used, cut at its first dot. Its first character is kept as is and the
    // rest is lowercased, so a name starting with a dot yields an empty title and digits pass
    // through.
    QTest::newRow("upper case") << "/x/XIUHENG" << "Xiuheng";
    QTest::newRow("first letter keeps its case") << "/x/xiuheng" << "xiuheng";
    QTest::newRow("mixed") << "/opt/XiuHeng" << "Xiuheng";
    QTest::newRow("cut at first dot") << "/x/XiuHeng.Tool.exe" << "Xiuheng";
    QTest::newRow("dot in directory ignored") << "/a.b/c.d/PROG" << "Prog";
    QTest::newRow("no directory") << "NAME.EXE" << "Name";
    QTest::newRow("leading dot") << "/x/.Hidden" << "";
    QTest::newRow("Chinese then letters") << QStringLiteral("/x/岫衡TOOL") << QStringLiteral("岫衡tool");
    QTest::newRow("accented") << QStringLiteral("/x/ÄBC") << QStringLiteral("Äbc");
    QTest::newRow("digits untouched") << "/x/A1B2" << "A1b2";
}

void TestSkin::ApplicationTitle()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(::ApplicationTitle(path), expected);
}

void TestSkin::ErrorBoxShowsAndReturns()
{
    // The CR LF pair comes back as a single '\n'. A '.' is added because the last character is a
    // Chinese one above '.'.
    const TShownBox shown = ShowAndRead(QStringLiteral("System Error.  Code: 5.\r\n拒绝访问"));
    QVERIFY(shown.Seen);
    QCOMPARE(shown.Title, ::ApplicationTitle(QCoreApplication::applicationFilePath()));
    // The test binary's own name starts lower-case, so the title keeps that first letter.
    QCOMPARE(shown.Title, QStringLiteral("widgets_skin")); // the first letter keeps its case
    QCOMPARE(shown.Text, QStringLiteral("System Error.  Code: 5.\n拒绝访问."));
    QCOMPARE(shown.Icon, QMessageBox::Critical);
    QCOMPARE(shown.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(shown.FaceColor, Face);
    QCOMPARE(shown.TextColor, Silver);
}

void TestSkin::ErrorBoxTextIsPlain()
{
    const TShownBox shown = ShowAndRead(QStringLiteral("<b>bad</b> host"));
    QVERIFY(shown.Seen);
    // Plain text format means the tags are shown literally. The '.' is added after the final 't'.
    QCOMPARE(shown.Format, Qt::PlainText);
    QCOMPARE(shown.Text, QStringLiteral("<b>bad</b> host."));
}

void TestSkin::MenuDrawsItemsStripAndHotItem()
{
    TSkinManager manager;
    TSkinMenu* menu = manager.CreatePopupMenu(nullptr);
    // A menu created with a null parent has no owner, so the unique_ptr deletes it.
    std::unique_ptr<TSkinMenu> owner(menu);
    AddItems(*menu);
    menu->PopupAt({100, 50});
    QVERIFY(QTest::qWaitForWindowExposed(menu));

    const QList<QAction*> items = menu->actions();
    QImage image = menu->grab().toImage();
    // The action geometry is in menu coordinates, the same coordinates as the grabbed image.
    const QRect first = menu->actionGeometry(items[0]);
    // The strip: the face colour at its outer edge shading to #525252 at its inner edge.
    const int y = first.center().y();
    QCOMPARE(image.pixelColor(first.left(), y), Face);
    const QColor inner = image.pixelColor(first.left() + TSkinStyle::IconStripWidth - 1, y);
    // The inner edge must be within 2 of StripEnd's red and grey, with red equal to blue, because
    // the gradient's last column may be rounded.
    QVERIFY2(qAbs(inner.red() - StripEnd.red()) <= 2 && inner.red() == inner.blue(), qPrintable(inner.name()));
    // Beyond the strip and the text: the face; the text itself in silver.
    QCOMPARE(image.pixelColor(first.right() - 2, y), Face);
    // The text is smoothed, so its brightest pixel may fall short of silver's 0xC0 but never
    // exceed it. The strip is left out of the scanned area.
    const int silverText = Brightest(image, first.adjusted(TSkinStyle::IconStripWidth, 0, 0, 0));
    QVERIFY2(silverText > 0x90 && silverText <= 0xC0, QByteArray::number(silverText));

    // The item under the pointer: white text on #292929, across the whole row.
    menu->setActiveAction(items[1]);
    image = menu->grab().toImage();
    const QRect second = menu->actionGeometry(items[1]);
    // Both ends of the active row are Hot, showing the highlight spans the whole width. Text
    // brighter than 0xC0 shows it switched from silver to white.
    QCOMPARE(image.pixelColor(second.right() - 2, second.center().y()), Hot);
    QCOMPARE(image.pixelColor(second.left() + 2, second.center().y()), Hot);
    const int hotText = Brightest(image, second);
    QVERIFY2(hotText > 0xC0, QByteArray::number(hotText));
    // The first row goes back to Face once it is no longer active.
    QCOMPARE(image.pixelColor(first.right() - 2, first.center().y()), Face);
}

void TestSkin::MenuOpensAtPointAndAsksForExtraLine()
{
    TSkinManager manager;
    int asked = 0;
    QString offeredSection;
    bool offeredDraw = false;
    QMenu* offeredMenu = nullptr;
    // The callback gets the menu being opened, a non-empty section and draw set to true. The
    // caption it writes back is stored as the menu's extra-line caption.
    manager.OnGetMenuExtraLineData = [&](QMenu& menu, QString& section, QString& caption, bool& draw) {
        ++asked;
        offeredMenu = &menu;
        offeredSection = section;
        offeredDraw = draw;
        caption = QStringLiteral("帮助与支持");
    };
    std::unique_ptr<TSkinMenu> menu(manager.CreatePopupMenu(nullptr));
    AddItems(*menu);
    menu->PopupAt({120, 60});
    QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
    QCOMPARE(menu->geometry().topLeft(), QPoint(120, 60));
    QCOMPARE(asked, 1);
    QCOMPARE(offeredMenu, menu.get());
    QVERIFY(!offeredSection.isEmpty());
    QVERIFY(offeredDraw);
    QCOMPARE(menu->ExtraLine().Caption, QStringLiteral("帮助与支持"));
    // The caption is stored, but the band stays hidden because ExtraLineVisible is false by
    // default.
    QVERIFY(!menu->ExtraLineShown());

    menu->hide();
    menu->PopupAt({200, 80});
    QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
    QCOMPARE(menu->geometry().topLeft(), QPoint(200, 80));
    // A second popup asks again, so the callback runs on every PopupAt and its answer is not
    // cached.
    QCOMPARE(asked, 2);
}

void TestSkin::ExtraLineOffTakesNoWidth()
{
    TSkinManager manager;
    manager.OnGetMenuExtraLineData = [](QMenu&, QString&, QString& caption, bool&) {
        caption = QStringLiteral("帮助与支持");
    };
    // This menu is built directly, not through the manager, and serves as the baseline width.
    std::unique_ptr<TSkinMenu> plain(new TSkinMenu(nullptr));
    std::unique_ptr<TSkinMenu> skinned(manager.CreatePopupMenu(nullptr));
    AddItems(*plain);
    AddItems(*skinned);
    plain->PopupAt({10, 10});
    skinned->PopupAt({10, 10});
    QVERIFY(QTest::qWaitForWindowExposed(skinned.get()));
    // With the band off, the skinned menu matches the baseline exactly in width and in where its
    // first item starts.
    QCOMPARE(skinned->width(), plain->width());
    QCOMPARE(skinned->actionGeometry(skinned->actions()[0]).left(),
             plain->actionGeometry(plain->actions()[0]).left());
    skinned->hide();

    // Switched on, the band takes its width at the menu's side.
    manager.MenuSupport.ExtraLineVisible = true;
    skinned->PopupAt({10, 10});
    QVERIFY(QTest::qWaitForWindowExposed(skinned.get()));
    QVERIFY(skinned->ExtraLineShown());
    QCOMPARE(skinned->actionGeometry(skinned->actions()[0]).left(),
             plain->actionGeometry(plain->actions()[0]).left() + manager.MenuSupport.ExtraLineWidth);
    QCOMPARE(skinned->width(), plain->width() + manager.MenuSupport.ExtraLineWidth);
    const QImage image = skinned->grab().toImage();
    // Column 2 at mid-height lies inside the band, which is filled with Hot.
    QCOMPARE(image.pixelColor(2, skinned->height() / 2), Hot); // the band, left of its caption
    skinned->hide();

    // And off again, the width goes back.
    manager.MenuSupport.ExtraLineVisible = false;
    skinned->PopupAt({10, 10});
    QVERIFY(QTest::qWaitForWindowExposed(skinned.get()));
    // Width is worked out again on each popup, so turning the band off restores the baseline
    // width.
    QCOMPARE(skinned->width(), plain->width());
}

void TestSkin::MenuItemsChosenWithLeftButtonOnly()
{
    TSkinManager manager;
    std::unique_ptr<TSkinMenu> menu(manager.CreatePopupMenu(nullptr));
    AddItems(*menu);
    QAction* about = menu->actions()[2];
    QSignalSpy triggered(about, &QAction::triggered);
    menu->PopupAt({100, 50});
    QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
    const QPoint at = menu->actionGeometry(about).center();
    // The pointer is moved onto the item first so the clicks land on an active item.
    QTest::mouseMove(menu.get(), at);
    QTest::mouseClick(menu.get(), Qt::RightButton, {}, at);
    // A right-button release neither triggers the item nor closes the menu.
    QCOMPARE(triggered.count(), 0);
    QVERIFY(menu->isVisible());
    QTest::mouseClick(menu.get(), Qt::LeftButton, {}, at);
    // QTRY waits because the trigger from a left click can arrive after mouseClick returns.
    QTRY_COMPARE(triggered.count(), 1);
}

// Last: it puts the skin on the whole application.
void TestSkin::ApplySkinsStandardWindows()
{
    // These are the manager's starting values: the built-in skin name and version, active, and the
    // extra line off with a width of 20.
    TSkinManager manager;
    QCOMPARE(manager.SkinName, QStringLiteral("Cold (内置)"));
    QCOMPARE(manager.SkinVersion, QStringLiteral("5.2"));
    QVERIFY(manager.Active);
    QVERIFY(!manager.MenuSupport.ExtraLineVisible);
    QCOMPARE(manager.MenuSupport.ExtraLineWidth, 20);

    // Apply installs TSkinStyle as the application style. The message box, dialog, menu and
    // tooltip built after it pick up the dark palette without any setup of their own.
    manager.Apply(*qApp);
    QVERIFY(qobject_cast<TSkinStyle*>(QApplication::style()));
    QMessageBox box(QMessageBox::Information, "t", "text");
    QCOMPARE(box.palette().color(QPalette::Window), Face);
    QCOMPARE(box.palette().color(QPalette::WindowText), Silver);
    QCOMPARE(box.palette().color(QPalette::ButtonText), Silver);
    QDialog dialog;
    QCOMPARE(dialog.palette().color(QPalette::Window), Face);
    QMenu menu;
    QCOMPARE(menu.palette().color(QPalette::Window), Face);
    QCOMPARE(menu.palette().color(QPalette::Highlight), Hot);
    QCOMPARE(menu.palette().color(QPalette::HighlightedText), QColor(Qt::white));
    QCOMPARE(QToolTip::palette().color(QPalette::ToolTipBase), Face);
    QCOMPARE(QToolTip::palette().color(QPalette::ToolTipText), Silver);

    // A plain menu now carries the strip as well.
    AddItems(menu);
    menu.popup({100, 50});
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    const QImage image = menu.grab().toImage();
    const QRect first = menu.actionGeometry(menu.actions()[0]);
    QCOMPARE(image.pixelColor(first.left(), first.center().y()), Face);
    // A plain QMenu now draws the strip too, because the application style paints it. Only the red
    // channel is compared, and exactly.
    QCOMPARE(image.pixelColor(first.left() + TSkinStyle::IconStripWidth - 1, first.center().y()).red(),
             StripEnd.red());
}

QTEST_MAIN(TestSkin)
#include "tst_skin.moc"
