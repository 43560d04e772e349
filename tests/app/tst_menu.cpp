// The pop-up menu, the about box and the update check reached from the menu.

#include "FormControl.h"
#include "RecordingFrmMain.h"
#include "TFrmAbout.h"
#include "TFrmMain.h"
#include "TImage.h"
#include "layout/WindowLayout.h"
#include "widgets/TSkinLabel.h"
#include "widgets/TSkinMenu.h"

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>

using app::TFrmAbout;
using app::TFrmMain;
using app::TImage;
using app::TMainEnvironment;
using widgets::TSkinLabel;
using widgets::TSkinMenu;

namespace {

// The program directory is the temporary directory with a trailing slash; the script directory is
// its "sys" subdirectory, which nothing here creates.
TMainEnvironment Environment(const QTemporaryDir& dir)
{
    return TMainEnvironment::Fixed(dir.path().toStdString() + "/", dir.path().toStdString() + "/sys");
}

} // namespace

class TestMenu : public QObject {
    Q_OBJECT

private slots:
    void menuAndAboutBoxFollowTheWindow_data()
    {
        QTest::addColumn<QPoint>("window");
        QTest::addColumn<QPoint>("menu");
        QTest::addColumn<QPoint>("about");
        // Both rows keep the same offsets from the window: the menu sits 582 right and 51 down
        // (100+582=682, 50+51=101), the about box 600 right at the window's own top (100+600=700),
        // so the second row shows the offsets survive a move.
        QTest::newRow("at 100,50") << QPoint(100, 50) << QPoint(682, 101) << QPoint(700, 50);
        QTest::newRow("after a move") << QPoint(20, 200) << QPoint(602, 251) << QPoint(620, 200);
    }

    void menuAndAboutBoxFollowTheWindow()
    {
        QFETCH(QPoint, window);
        QFETCH(QPoint, menu);
        QFETCH(QPoint, about);
        QTemporaryDir dir;
        TFrmMain form(Environment(dir));
        TFrmAbout box;
        // The box belongs to the test, not the form; without it the form would make its own on the
        // first "关于".
        form.SetAboutBox(&box);
        form.move(window);
        form.show();
        // The window must be exposed before the click, or the click and the positions measured
        // from it are not reliable.
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QTest::mouseClick(Control<TImage>(form, "imgHelp"), Qt::LeftButton);
        QTRY_VERIFY(Control<TSkinMenu>(form, "pm1")->isVisible());
        QCOMPARE(Control<TSkinMenu>(form, "pm1")->pos(), menu);
        QCOMPARE(Control<TSkinMenu>(form, "pm1")->actions().size(), 4);
        // The extra line has a caption but is not drawn.
        QCOMPARE(Control<TSkinMenu>(form, "pm1")->ExtraLine().Caption, QStringLiteral("帮助与支持"));
        QVERIFY(!Control<TSkinMenu>(form, "pm1")->ExtraLineShown());
        // Closing the menu first means the about box is asked for by the action alone.
        Control<TSkinMenu>(form, "pm1")->hide();

        Control<QAction>(form, "N3")->trigger();
        QTRY_VERIFY(box.isVisible());
        QCOMPARE(box.pos(), about);
        QCOMPARE(box.size(), layout::About);
        // The box is declared after the form and so is destroyed first; clearing it here leaves
        // the form no reference to a destroyed box.
        form.SetAboutBox(nullptr);
    }

    void menuItemsInOrder()
    {
        QTemporaryDir dir;
        TFrmMain form(Environment(dir));
        QStringList captions;
        for (QAction* item : Control<TSkinMenu>(form, "pm1")->actions())
            captions << item->objectName() + ":" + item->text();
        // Each entry pairs the object name with the caption, so the check covers both order and
        // naming.
        QCOMPARE(captions, QStringList({"N5:帮助", "N2:获取支持", "N3:关于", "N4:检测更新"}));
    }

    // The box hides as soon as it stops being the active window, and shows again on request.
    void aboutBoxHidesWhenDeactivated()
    {
        QTemporaryDir dir;
        TFrmMain form(Environment(dir));
        TFrmAbout box;
        form.SetAboutBox(&box);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        Control<QAction>(form, "N3")->trigger();
        // Waiting until the box is active makes the next activation a real deactivation of the
        // box.
        QVERIFY(QTest::qWaitForWindowActive(&box));
        form.activateWindow();
        QTRY_VERIFY(!box.isVisible());

        Control<QAction>(form, "N3")->trigger();
        QTRY_VERIFY(box.isVisible());
        form.SetAboutBox(nullptr);
    }

    // Start-up makes no about box; the first "关于" does, with the version an update check
    // set before it existed, and later versions reach it too.
    void aboutBoxIsMadeWhenFirstShown()
    {
        QTemporaryDir dir;
        TFrmMain form(Environment(dir));
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY(form.findChild<TFrmAbout*>() == nullptr);

        form.SetVersionText("2026.12.13");
        Control<QAction>(form, "N3")->trigger();
        // The lazily made box is a child of the form.
        auto* box = form.findChild<TFrmAbout*>();
        QVERIFY(box != nullptr);
        QTRY_VERIFY(box->isVisible());
        QCOMPARE(Control<TSkinLabel>(*box, "lblVer")->Caption(), QStringLiteral("2026.12.13"));

        form.SetVersionText("2026.12.14");
        // The caption follows the new version without another "关于".
        QCOMPARE(Control<TSkinLabel>(*box, "lblVer")->Caption(), QStringLiteral("2026.12.14"));
        Control<QAction>(form, "N3")->trigger();
        // A second "关于" reuses the box rather than making another.
        QCOMPARE(form.findChildren<TFrmAbout*>().size(), 1);
    }

    // The menu's "检测更新" runs the check through the hidden button.
    void updateCheckFromTheMenu()
    {
        QTemporaryDir dir;
        RecordingFrmMain form(Environment(dir));
        QVERIFY(!form.findChild<QWidget*>("BtnChkUpdate")->isVisible());
        // Statuses set during construction are cleared, so the first one recorded comes from the
        // check.
        form.Statuses.clear();
        Control<QAction>(form, "N4")->trigger();
        QVERIFY(!form.Statuses.isEmpty());
        QCOMPARE(form.Statuses.first(), QStringLiteral("检测版本更新......"));
    }
};

QTEST_MAIN(TestMenu)
#include "tst_menu.moc"
