// The main window as it is built: its controls, fonts, tab order, start-up texts and size,
// with its directories and address list handed in by the test.

#include "ErrorBoxWatcher.h"
#include "FormControl.h"
#include "TFrmAbout.h"
#include "TFrmMain.h"
#include "TImage.h"
#include "config/TConfig.h"
#include "console/TStdIORedirect.h"
#include "layout/WindowLayout.h"
#include "widgets/SkinFont.h"
#include "widgets/TBmpButton.h"
#include "widgets/TSkinButton.h"
#include "widgets/TSkinLabel.h"
#include "widgets/TSkinManager.h"
#include "widgets/TSkinMemo.h"
#include "widgets/TSkinMenu.h"

#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using app::TFrmAbout;
using app::TFrmMain;
using app::TImage;
using app::TMainEnvironment;
using widgets::SkinFont;
using widgets::TBmpButton;
using widgets::TSkinLabel;
using widgets::TSkinManager;
using widgets::TSkinMemo;
using widgets::TSkinMenu;

namespace {

// Each test passes its own fresh QTemporaryDir, with a trailing '/', as the program directory.
// That directory holds nothing unless the test writes to it, as loadConfig does with system.ini.
TMainEnvironment Environment(const QTemporaryDir& dir, std::string systemDir, std::vector<std::string> addresses)
{
    return TMainEnvironment::Fixed(dir.path().toStdString() + "/", std::move(systemDir), std::move(addresses));
}

} // namespace

class TestFrmMain : public QObject {
    Q_OBJECT

private slots:
    // One row per control: its expected rect from layout, whether it is visible once the window is
    // shown, its cursor shape and its tooltip. ImageJD, MmoLog, BtnChkUpdate and BtnTest start
    // hidden; BtnLeft1 to BtnLeft6 take item rects 0 to 5.
    void controlsAsLaidOut_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("hint");

        // Cursor shapes go in the table as int and are compared through int(shape()), because the
        // column is declared as int.
        const int arrow = Qt::ArrowCursor, hand = Qt::PointingHandCursor;
        QTest::newRow("Image1") << "Image1" << QRect({0, 0}, layout::Window) << true << arrow << "";
        QTest::newRow("LblInfo") << "LblInfo" << layout::LblInfo << true << arrow << "";
        QTest::newRow("ImageJD") << "ImageJD" << layout::ImageJD << false << arrow << "";
        QTest::newRow("imgHelp") << "imgHelp" << layout::ImgHelp << true << hand << "";
        QTest::newRow("BtnLeft1") << "BtnLeft1" << layout::ItemButtonRect(0) << true << hand << "";
        QTest::newRow("BtnLeft2") << "BtnLeft2" << layout::ItemButtonRect(1) << true << hand << "";
        QTest::newRow("BtnLeft3") << "BtnLeft3" << layout::ItemButtonRect(2) << true << hand << "";
        QTest::newRow("BtnLeft4") << "BtnLeft4" << layout::ItemButtonRect(3) << true << hand << "";
        QTest::newRow("BtnLeft5") << "BtnLeft5" << layout::ItemButtonRect(4) << true << hand << "";
        QTest::newRow("BtnLeft6") << "BtnLeft6" << layout::ItemButtonRect(5) << true << hand << "";
        QTest::newRow("BtnClose") << "BtnClose" << layout::BtnClose << true << hand << "退出系统";
        QTest::newRow("BtnStop") << "BtnStop" << layout::BtnStop << true << hand << "中断操作";
        QTest::newRow("MmoLog") << "MmoLog" << layout::MmoLog << false << arrow << "";
        QTest::newRow("BtnChkUpdate") << "BtnChkUpdate" << layout::BtnChkUpdate << false << arrow << "";
        QTest::newRow("BtnTest") << "BtnTest" << layout::BtnTest << false << arrow << "";
    }

    void controlsAsLaidOut()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(bool, visible);
        QFETCH(int, cursor);
        QFETCH(QString, hint);

        QTemporaryDir dir;
        TFrmMain form(Environment(dir, "/nonexistent-sys", {"127.0.0.9"}));
        // The window must be shown, because isVisible is true only when all ancestors are visible;
        // otherwise the hidden controls could not be told from the visible ones.
        form.show();
        // A plain findChild is used because the name comes from the table; a missing control fails
        // only its own row, through QVERIFY.
        auto* control = form.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), geometry);
        QCOMPARE(control->isVisible(), visible);
        QCOMPARE(int(control->cursor().shape()), cursor);
        QCOMPARE(control->toolTip(), hint);
    }

    void labelsAndFonts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QColor>("color");

        // The form is given two addresses, but the caption is expected to show only the first,
        // 127.0.0.9.
        QTest::newRow("LblWxjb") << "LblWxjb" << layout::LblWxjb.topLeft() << "威胁级别：普通状态  IP：127.0.0.9" << "宋体"
                                 << QColor(0xFF, 0xCC, 0x00);
        QTest::newRow("LblOs") << "LblOs" << layout::LblOs.topLeft() << "WIN 2003" << "Tahoma" << QColor(Qt::white);
        // No scripts anywhere: the status line asks for an update check first.
        QTest::newRow("LblInfo") << "LblInfo" << layout::LblInfo.topLeft() << "请先检测更新，再执行指令！" << "宋体"
                                 << QColor(0xFF, 0xCC, 0x00);
    }

    void labelsAndFonts()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, pos);
        QFETCH(QString, caption);
        QFETCH(QString, family);
        QFETCH(QColor, color);

        QTemporaryDir dir;
        TFrmMain form(Environment(dir, "/nonexistent-sys", {"127.0.0.9", "127.0.0.10"}));
        auto* label = form.findChild<TSkinLabel*>(name);
        QVERIFY(label);
        QCOMPARE(label->pos(), pos);
        QCOMPARE(label->Caption(), caption);
        // The skin's font of that family (less the families this machine lacks).
        QCOMPARE(label->font().families(), SkinFont(family, 12).families());
        // All three labels are expected at 12 pixels, whatever their family.
        QCOMPARE(label->font().pixelSize(), 12);
        QCOMPARE(label->FontColor(), color);
    }

    // The parts without a face keep their form names too, and belong to the window.
    void componentsUnderTheirFormNames()
    {
        QTemporaryDir dir;
        TFrmMain form(Environment(dir, "/nonexistent-sys", {}));
        // Control fails the test and throws when the child is missing or of another type; the
        // parent check shows the window owns each component directly.
        QCOMPARE(Control<TSkinManager>(form, "sknmngr1")->parent(), &form);
        QCOMPARE(Control<console::TStdIORedirect>(form, "DosCom1")->parent(), &form);
        QCOMPARE(Control<TSkinMenu>(form, "pm1")->parent(), &form);
    }

    void windowTakesItsPicturesSizeAndCentres()
    {
        QTemporaryDir dir;
        TFrmMain form(Environment(dir, "/nonexistent-sys", {}));
        // The window is expected to be exactly layout::Window, the same size as Image1, which
        // covers it from 0,0.
        QCOMPARE(form.size(), layout::Window);
        QCOMPARE(form.windowTitle(), QStringLiteral("岫衡服务器安全加固"));
        QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
        // After ShowCentred the window's centre must match the primary screen's centre exactly.
        form.ShowCentred();
        const QRect desktop = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(form.geometry().center(), desktop.center());
    }

    void tabCyclesItemButtonsCloseAndStop()
    {
        QTemporaryDir dir;
        TFrmMain form(Environment(dir, "/nonexistent-sys", {}));
        form.show();
        // Tab only moves focus in the active window, so the test waits for activation before
        // pressing keys.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        Control<TBmpButton>(form, "BtnLeft1")->setFocus();
        QStringList seen;
        // Nine presses from BtnLeft1 pass through all eight stops and wrap back to BtnLeft1 and
        // then BtnLeft2. No other control takes focus anywhere in the cycle.
        for (int i = 0; i < 9; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(seen, QStringList({"BtnLeft2", "BtnLeft3", "BtnLeft4", "BtnLeft5", "BtnLeft6", "BtnClose", "BtnStop",
                                    "BtnLeft1", "BtnLeft2"}));
    }

    void startUpFacts()
    {
        QTemporaryDir dir;
        // The watcher is created before the form, so any error box raised during construction is
        // caught and counted.
        ErrorBoxWatcher boxes;
        TFrmMain form(Environment(dir, "/tmp/sys-for-test", {"127.0.0.9", "127.0.0.10"}));
        // The system directory gains a trailing '/': "/tmp/sys-for-test" becomes
        // "/tmp/sys-for-test/".
        QCOMPARE(form.ScriptDirectory(), std::string("/tmp/sys-for-test/"));
        QCOMPARE(form.ProgramDirectory(), dir.path().toStdString() + "/");
        QCOMPARE(form.UpdateBaseUrls(), std::vector<std::string>{"http://localhost/zelmoc_/zelmoc_safety_try/"});
        QVERIFY(boxes.Texts.isEmpty());
    }

    // The consoles and leftover runs are ended before anything else of start-up looks at the
    // machine (whatever thread walks the process list), and what was ended is logged first.
    void leftoversEndedFirstAndLogged_data()
    {
        // A kill result of 1 means processes with that name were ended and logged; 0 leaves
        // nothing in the log. Rows cover each of the four combinations.
        QTest::addColumn<int>("cmdResult");
        QTest::addColumn<int>("csscriptResult");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("nothing left") << 0 << 0 << QStringList();
        QTest::newRow("a console ended") << 1 << 0 << QStringList{"杀掉cmd进程成功"};
        QTest::newRow("both ended") << 1 << 1 << QStringList{"杀掉cmd进程成功", "杀掉csscript进程成功"};
        QTest::newRow("only the script host") << 0 << 1 << QStringList{"杀掉csscript进程成功"};
    }

    void leftoversEndedFirstAndLogged()
    {
        QFETCH(int, cmdResult);
        QFETCH(int, csscriptResult);
        QFETCH(QStringList, log);
        QTemporaryDir dir;
        std::vector<std::string> events; // written by one thread at a time: the walks are awaited
        TMainEnvironment environment = Environment(dir, "/tmp/sys-for-test", {"127.0.0.9"});
        // The original lookups are copied before they are replaced. A wrapper that called the
        // member itself would call itself without end.
        const auto program = environment.ProgramDirectory;
        const auto system = environment.SystemDirectory;
        const auto addresses = environment.LocalAddresses;
        environment.ProgramDirectory = [&] { events.push_back("program"); return program(); };
        environment.SystemDirectory = [&] { events.push_back("system"); return system(); };
        environment.LocalAddresses = [&] { events.push_back("addresses"); return addresses(); };
        // One result per name, in the order given; cmd.exe gets cmdResult and any other name
        // csscriptResult.
        environment.KillProcessesByName = [&](const std::vector<std::string>& names) {
            std::vector<std::int32_t> results;
            for (const std::string& name : names) {
                events.push_back(name);
                results.push_back(name == "cmd.exe" ? cmdResult : csscriptResult);
            }
            return results;
        };
        environment.EndLeftoverRuns = [&] { events.push_back("leftover runs"); };
        TFrmMain form(environment);
        // Each event appears once, and all kills and the leftover-run cleanup come before any
        // directory or address lookup.
        QCOMPARE(events, (std::vector<std::string>{"cmd.exe", "csscript.exe", "leftover runs", "program", "system", "addresses"}));
        QStringList logged;
        // Every memo line is read in order, so the log must hold exactly the kill messages and
        // nothing else.
        for (std::size_t i = 0; i < Control<TSkinMemo>(form, "MmoLog")->LineCount(); ++i)
            logged << QString::fromStdString(Control<TSkinMemo>(form, "MmoLog")->Line(i));
        QCOMPARE(logged, log);
    }

    // Without a system directory or an address start-up still sizes the window and builds
    // the update list; only the directory's failure is reported.
    void failedLookupsDoNotEndStartUp()
    {
        QTemporaryDir dir;
        ErrorBoxWatcher boxes;
        // An empty system directory and no addresses: exactly one error box is expected, and the
        // IP part of the caption stays empty.
        TFrmMain form(Environment(dir, "", {}));
        QCOMPARE(boxes.Texts.size(), 1);
        QCOMPARE(form.size(), layout::Window);
        QCOMPARE(form.UpdateBaseUrls().size(), std::size_t(1));
        QCOMPARE(Control<TSkinLabel>(form, "LblWxjb")->Caption(), QStringLiteral("威胁级别：普通状态  IP："));
    }

    void loadConfigShowsVersionAndReportsEachBadList()
    {
        QTemporaryDir dir;
        QFile ini(dir.filePath("system.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // CRLF line ends. Two lists are bad: Steps has only three items, and CommandDone holds an
        // 'x'.
        ini.write("[Config]\r\nClientVersion=2026.12.01\r\nSteps=1,2,3\r\nCommandDone=0,x,0,0,0,0\r\n");
        ini.close();

        ErrorBoxWatcher boxes;
        TFrmMain form(Environment(dir, "/tmp/sys-for-test", {}));
        TFrmAbout about;
        form.SetAboutBox(&about);
        form.LoadConfig();
        QCOMPARE(Control<TSkinLabel>(about, "lblVer")->Caption(), QStringLiteral("2026.12.01"));
        QCOMPARE(about.size(), layout::About);
        QCOMPARE(Control<TSkinLabel>(about, "lblVer")->pos(), layout::LblVer);
        // QTRY_COMPARE keeps the event loop running for up to five seconds, so the watcher's 5 ms
        // timer gets the chance to catch both boxes.
        QTRY_COMPARE(boxes.Texts.size(), 2);
        QCOMPARE(boxes.Texts[0], QStringLiteral("List index out of bounds (3)"));
        QCOMPARE(boxes.Texts[1], QStringLiteral("'x' is not a valid integer value."));
        // about is declared after form and so is destroyed first; clearing the pointer keeps form
        // from holding a pointer to a destroyed window.
        form.SetAboutBox(nullptr);
    }

    void swapGivesTheFinishedLook()
    {
        QTemporaryDir dir;
        TFrmMain form(Environment(dir, "/tmp/sys-for-test", {}));
        const QImage up = Control<TBmpButton>(form, "BtnLeft3")->Bitmaps().Up();
        const QImage hot = Control<TBmpButton>(form, "BtnLeft3")->Bitmaps().Hot();
        // The index is zero-based: 2 is BtnLeft3. Up and hot pictures trade places while the
        // button keeps its size.
        form.SwapItemBitmaps(2);
        QCOMPARE(Control<TBmpButton>(form, "BtnLeft3")->Bitmaps().Up(), hot);
        QCOMPARE(Control<TBmpButton>(form, "BtnLeft3")->Bitmaps().Hot(), up);
        QCOMPARE(Control<TBmpButton>(form, "BtnLeft3")->size(), layout::ItemButton);
    }

    void progressStripRevealsFromTheLeft()
    {
        QTemporaryDir dir;
        TFrmMain form(Environment(dir, "/tmp/sys-for-test", {}));
        form.show();
        form.ShowProgressStrip();
        // Only the width changes; ImageJD keeps its layout top-left and height.
        form.SetProgressWidth(161);
        QVERIFY(Control<TImage>(form, "ImageJD")->isVisible());
        QCOMPARE(Control<TImage>(form, "ImageJD")->geometry(), QRect(layout::ImageJD.topLeft(), QSize(161, layout::ImageJD.height())));
        // The picture is drawn unscaled: the control shows exactly the bar's left half.
        const QImage shown = Control<TImage>(form, "ImageJD")->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage bar = Control<TImage>(form, "ImageJD")->Picture().convertToFormat(QImage::Format_RGB32);
        // The grab must be exactly 161 pixels wide, which shows the control is cut to the width
        // and its picture is not stretched.
        QCOMPARE(shown.size(), QSize(161, layout::ImageJD.height()));
        QCOMPARE(shown, bar.copy(0, 0, 161, layout::ImageJD.height()));
    }
};

// QTEST_MAIN builds the application object that the windows and the event loop need, then runs
// every private slot in turn.
QTEST_MAIN(TestFrmMain)
#include "tst_frmmain.moc"
