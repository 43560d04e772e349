// Hardening items through the real main window: fixture batches in a temporary script
// directory, run by the real console runner, with the status line recorded as it changes.

#include "ErrorBoxWatcher.h"
#include "FormControl.h"
#include "RecordingFrmMain.h"
#include "TFrmMain.h"
#include "TImage.h"
#include "common/Packed.h"
#include "config/TConfig.h"
#include "hardening/TItemRunner.h"
#include "layout/WindowLayout.h"
#include "widgets/TBmpButton.h"
#include "widgets/TSkinLabel.h"
#include "widgets/TSkinMemo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using app::TFrmMain;
using app::TImage;
using app::TMainEnvironment;
using hardening::ProgressFigures;
using hardening::TProgressFigures;
using widgets::TBmpButton;
using widgets::TSkinMemo;

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A program directory and a script directory of the test's own.
struct Dirs {
    QTemporaryDir program;
    QTemporaryDir scripts;

    QString Prog(const QString& name) const { return program.filePath(name); }
    QString Sys(const QString& name) const { return scripts.filePath(name); }

    TMainEnvironment Environment() const
    {
        return TMainEnvironment::Fixed(program.path().toStdString() + "/", scripts.path().toStdString());
    }

    void Steps(const QByteArray& steps, const QByteArray& done = "0,0,0,0,0,0")
    {
        WriteFile(Prog("system.ini"), "[Config]\r\nClientVersion=1\r\nSteps=" + steps + "\r\nCommandDone=" + done + "\r\n");
    }

    // Main.bat that records its argument and directory, then writes `lines` lines.
    void Batch(int lines, const QByteArray& extra = {})
    {
        WriteFile(Sys("Main.bat"), "echo \"$1 $(pwd)\" >> \"$(dirname \"$0\")/runs\"\n" + extra +
                                       "i=0; while [ $i -lt " + QByteArray::number(lines) +
                                       " ]; do i=$((i+1)); printf 'line %d\\r\\n' $i; done\n");
    }
};

QString Running(int percent) { return QStringLiteral("正在执行，进度%1％......").arg(percent); }
const QString kDone = QStringLiteral("执行完成！");
const QString kBusy = QStringLiteral("正在执行另一个任务，请稍候......");

} // namespace

class TestItems : public QObject {
    Q_OBJECT

private slots:
    void progressFigures_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("width");
        QTest::newRow("53 of 100 shows 52") << 53 << 100 << 52 << 170;
        QTest::newRow("59 of 100 shows 58") << 59 << 100 << 58 << 189;
        QTest::newRow("5 of 7 is 229 wide") << 5 << 7 << 71 << 229;
        QTest::newRow("half of the strip") << 1 << 2 << 50 << 161;
        QTest::newRow("all") << 10 << 10 << 100 << layout::ProgressStripWidth;
        QTest::newRow("no steps shows the whole") << 0 << 0 << 100 << layout::ProgressStripWidth;
        QTest::newRow("negative total shows the whole") << -3 << -3 << 100 << layout::ProgressStripWidth;
    }

    void progressFigures()
    {
        QFETCH(int, count);
        QFETCH(int, total);
        QFETCH(int, percent);
        QFETCH(int, width);
        const TProgressFigures figures = ProgressFigures(count, total);
        QCOMPARE(figures.Percent, percent);
        QCOMPARE(figures.Width, width);
    }

    // Ten steps and three lines: one step before the batch starts, one per line, then the end.
    void statusLineFollowsTheLines()
    {
        Dirs dirs;
        dirs.Steps("10,0,0,0,0,0");
        dirs.Batch(3);
        RecordingFrmMain form(dirs.Environment());
        form.LoadConfig();
        form.show();
        emit Control<TBmpButton>(form, "BtnLeft1")->Click();

        // Lines the batch wrote before it ended are all delivered before the end is announced.
        QCOMPARE(form.Statuses, QStringList({Running(10), Running(20), Running(30), Running(40), Running(40) + kDone}));
        QCOMPARE(Control<TImage>(form, "ImageJD")->width(), 128);
        QVERIFY(Control<TImage>(form, "ImageJD")->isVisible());
        QCOMPARE(Control<TSkinMemo>(form, "MmoLog")->LineCount(), std::size_t(3));
        QCOMPARE(Control<TSkinMemo>(form, "MmoLog")->Line(2), std::string("line 3"));
        // The batch ran in the script directory with the item number and a percent sign.
        QCOMPARE(ReadFile(dirs.Sys("runs")), "1% " + QDir(dirs.scripts.path()).canonicalPath().toUtf8() + "\n");
        QCOMPARE(form.Config().RunState().Busy, 0);
    }

    void stepCounts_data()
    {
        QTest::addColumn<QByteArray>("steps");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("width");
        QTest::newRow("more lines than steps") << QByteArray("4") << 9 << Running(100) << layout::ProgressStripWidth;
        QTest::newRow("one step") << QByteArray("1") << 0 << Running(100) << layout::ProgressStripWidth;
        QTest::newRow("no steps") << QByteArray("0") << 2 << Running(100) << layout::ProgressStripWidth;
        QTest::newRow("negative") << QByteArray("-5") << 2 << Running(100) << layout::ProgressStripWidth;
        QTest::newRow("a hundred") << QByteArray("100") << 52 << Running(52) << 170;
    }

    void stepCounts()
    {
        QFETCH(QByteArray, steps);
        QFETCH(int, lines);
        QFETCH(QString, last);
        QFETCH(int, width);
        Dirs dirs;
        dirs.Steps("0,0," + steps + ",0,0,0");
        dirs.Batch(lines);
        RecordingFrmMain form(dirs.Environment());
        form.LoadConfig();
        emit Control<TBmpButton>(form, "BtnLeft3")->Click();
        QCOMPARE(form.Statuses.first(), Running(ProgressFigures(1, steps.toInt()).Percent));
        QCOMPARE(form.Statuses.last(), last + kDone);
        QCOMPARE(Control<TImage>(form, "ImageJD")->width(), width);
        QCOMPARE(form.Config().RunState().Busy, 0);
        QCOMPARE(form.Config().RunState().ItemDoneFlags[2], 1);
    }

    // A second click while a batch runs is refused; the running batch goes on. Stop ends it.
    void secondClickAndStopDuringARun()
    {
        Dirs dirs;
        dirs.Steps("3,3,3,3,3,3");
        dirs.Batch(1, "printf 'first\\r\\n'; sleep 30\n");
        RecordingFrmMain form(dirs.Environment());
        form.LoadConfig();
        const QImage up = Control<TBmpButton>(form, "BtnLeft2")->Bitmaps().Up();
        const QImage hot = Control<TBmpButton>(form, "BtnLeft2")->Bitmaps().Hot();

        // Once the batch has written its first line: another item, then the stop button.
        QTimer poll;
        bool acted = false;
        connect(&poll, &QTimer::timeout, &form, [&] {
            if (acted || Control<TSkinMemo>(form, "MmoLog")->LineCount() < 1)
                return;
            acted = true;
            emit Control<TBmpButton>(form, "BtnLeft5")->Click();
            QCOMPARE(form.Statuses.last(), kBusy);
            emit Control<TBmpButton>(form, "BtnStop")->Click();
        });
        poll.start(10);
        QElapsedTimer clock;
        clock.start();
        emit Control<TBmpButton>(form, "BtnLeft2")->Click();
        QVERIFY(acted);
        QVERIFY(clock.elapsed() < 20000); // ended by the stop, not by the batch
        QCOMPARE(ReadFile(dirs.Sys("runs")).count('\n'), 1);
        QVERIFY(form.Statuses.last().endsWith(kDone));
        // The first run gives the finished look and records the flag at once.
        QCOMPARE(Control<TBmpButton>(form, "BtnLeft2")->Bitmaps().Up(), hot);
        QCOMPARE(Control<TBmpButton>(form, "BtnLeft2")->Bitmaps().Hot(), up);
        QVERIFY(ReadFile(dirs.Prog("system.ini")).contains("CommandDone=0,1,0,0,0,0"));
        QCOMPARE(form.Config().RunState().Busy, 0);
    }

    // Later runs, and items whose flag is negative, keep their look and their flag.
    void laterRunsAndNegativeFlags()
    {
        Dirs dirs;
        dirs.Steps("1,1,1,1,1,1", "-1,0,0,0,0,0");
        dirs.Batch(1);
        RecordingFrmMain form(dirs.Environment());
        form.LoadConfig();
        const QImage up1 = Control<TBmpButton>(form, "BtnLeft1")->Bitmaps().Up();
        const QImage up4 = Control<TBmpButton>(form, "BtnLeft4")->Bitmaps().Up();

        emit Control<TBmpButton>(form, "BtnLeft1")->Click();
        QCOMPARE(Control<TBmpButton>(form, "BtnLeft1")->Bitmaps().Up(), up1);
        QCOMPARE(form.Config().RunState().ItemDoneFlags[0], -1);

        emit Control<TBmpButton>(form, "BtnLeft4")->Click();
        emit Control<TBmpButton>(form, "BtnLeft4")->Click();
        QCOMPARE(Control<TBmpButton>(form, "BtnLeft4")->Bitmaps().Hot(), up4); // swapped once, not back
        QCOMPARE(form.Config().RunState().ItemDoneFlags[3], 1);
        form.SaveConfig();
        QVERIFY(ReadFile(dirs.Prog("system.ini")).contains("CommandDone=-1,0,0,1,0,0"));
    }

    // A configuration that cannot be written is reported once, at shut-down, not after
    // every first run.
    void unwritableConfigurationDuringARun()
    {
        Dirs dirs;
        QVERIFY(QDir(dirs.program.path()).mkdir("system.ini"));
        dirs.Batch(1);
        ErrorBoxWatcher boxes;
        RecordingFrmMain form(dirs.Environment());
        form.LoadConfig();
        emit Control<TBmpButton>(form, "BtnLeft2")->Click();
        QCOMPARE(form.Config().RunState().ItemDoneFlags[1], 1);
        QVERIFY(form.Statuses.last().endsWith(kDone));
        QTest::qWait(50);
        QVERIFY(boxes.Texts.isEmpty());
        form.SaveConfig();
        QTRY_COMPARE(boxes.Texts.size(), 1);
        QVERIFY(boxes.Texts[0].startsWith(QStringLiteral("Unable to write to ")));
    }

    void doneItemsLookFinishedWhenShown()
    {
        Dirs dirs;
        dirs.Steps("1,1,1,1,1,1", "0,1,0,0,0,-1");
        dirs.Batch(0);
        TFrmMain form(dirs.Environment());
        const QImage up2 = Control<TBmpButton>(form, "BtnLeft2")->Bitmaps().Up();
        const QImage up6 = Control<TBmpButton>(form, "BtnLeft6")->Bitmaps().Up();
        form.LoadConfig();
        form.show();
        QCOMPARE(Control<TBmpButton>(form, "BtnLeft2")->Bitmaps().Hot(), up2);
        QCOMPARE(Control<TBmpButton>(form, "BtnLeft6")->Bitmaps().Up(), up6);
    }

    // OutPut.dll without System.dll: XCACLS.vbs is written, "File not found" is shown, the
    // item does not run, and a new click is taken at once.
    void missingBatchPackage()
    {
        Dirs dirs;
        dirs.Steps("1,1,1,1,1,1");
        WriteFile(dirs.Prog("OutPut.dll"), Packed(QByteArray("echo companion\n")));
        ErrorBoxWatcher boxes;
        RecordingFrmMain form(dirs.Environment());
        form.LoadConfig();
        QTRY_COMPARE(boxes.Texts, QStringList({"File not found."})); // from start-up
        QCOMPARE(form.StatusText(), QStringLiteral("状态栏"));
        QCOMPARE(ReadFile(dirs.Sys("XCACLS.vbs")), QByteArray("echo companion\n"));
        QVERIFY(!QFile::exists(dirs.Sys("Main.bat")));

        emit Control<TBmpButton>(form, "BtnLeft1")->Click();
        QTRY_COMPARE(boxes.Texts.size(), 2);
        QCOMPARE(boxes.Texts[1], QStringLiteral("File not found."));
        QCOMPARE(form.Config().RunState().Busy, 0);
        QCOMPARE(form.Config().RunState().ItemDoneFlags[0], 0);

        WriteFile(dirs.Prog("System.dll"), Packed(QByteArray("printf 'x\\r\\n'\n")));
        emit Control<TBmpButton>(form, "BtnLeft1")->Click();
        QCOMPARE(boxes.Texts.size(), 2);
        QCOMPARE(form.Statuses.last(), Running(100) + kDone);
    }

    void nothingToRun()
    {
        Dirs dirs;
        dirs.Steps("1,1,1,1,1,1");
        RecordingFrmMain form(dirs.Environment());
        form.LoadConfig();
        form.Statuses.clear();
        emit Control<TBmpButton>(form, "BtnLeft1")->Click();
        QCOMPARE(form.Statuses, QStringList({QStringLiteral("请先检测更新，再执行指令！")}));
        QVERIFY(Control<TImage>(form, "ImageJD")->isHidden());
        QCOMPARE(form.Config().RunState().Busy, 0);
    }

    // Packed files at start-up replace whatever scripts are deployed, and shut-down removes them.
    void deployedAtStartRemovedAtEnd()
    {
        Dirs dirs;
        WriteFile(dirs.Prog("OutPut.dll"), Packed(QByteArray("new companion\n")));
        WriteFile(dirs.Prog("System.dll"), Packed(QByteArray("new batch\n")));
        WriteFile(dirs.Sys("Main.bat"), "an older and much longer batch script\n");
        {
            TFrmMain form(dirs.Environment());
            QCOMPARE(form.StatusText(), QStringLiteral("状态栏"));
            QCOMPARE(ReadFile(dirs.Sys("Main.bat")), QByteArray("new batch\n"));
            QCOMPARE(ReadFile(dirs.Sys("XCACLS.vbs")), QByteArray("new companion\n"));
        }
        QVERIFY(!QFile::exists(dirs.Sys("Main.bat")));
        QVERIFY(!QFile::exists(dirs.Sys("XCACLS.vbs")));
    }

    // With Main.bat already gone at shut-down, XCACLS.vbs stays.
    void companionAloneStays()
    {
        Dirs dirs;
        WriteFile(dirs.Sys("Main.bat"), "true\n");
        {
            TFrmMain form(dirs.Environment());
            QFile::remove(dirs.Sys("Main.bat"));
            WriteFile(dirs.Sys("XCACLS.vbs"), "left\n");
        }
        QVERIFY(QFile::exists(dirs.Sys("XCACLS.vbs")));
    }

    // Asked to quit during a run, the loop goes on until the batch has ended and the item's
    // handler has completed.
    void quitWaitsForTheRun()
    {
        Dirs dirs;
        dirs.Steps("2,2,2,2,2,2");
        dirs.Batch(1, "printf 'started\\r\\n'; sleep 1; echo ended >> \"$(dirname \"$0\")/runs\"\n");
        RecordingFrmMain form(dirs.Environment());
        form.LoadConfig();
        form.show();
        QTimer::singleShot(0, &form, [&] { emit Control<TBmpButton>(form, "BtnLeft6")->Click(); });
        QTimer::singleShot(200, &form, [&] { emit Control<TBmpButton>(form, "BtnClose")->Click(); });
        QCoreApplication::exec();
        QVERIFY(ReadFile(dirs.Sys("runs")).contains("ended"));
        QVERIFY(form.Statuses.last().endsWith(kDone));
        QCOMPARE(form.Config().RunState().ItemDoneFlags[5], 1);
    }
};

QTEST_MAIN(TestItems)
#include "tst_items.moc"
