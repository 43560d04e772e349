// A paced window: changes that come faster than the screen refreshes are painted together,
// at most once per refresh, and the latest change always reaches the screen.

#include "widgets/TPaintPacer.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTest>

using namespace widgets;

namespace {

// Paints the value it was last given and remembers what it painted.
class TCounterFace : public QWidget {
public:
    using QWidget::QWidget;
    int Value = -1;
    int Painted = -1;
    int Paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).drawText(rect(), QString::number(Value));
        Painted = Value;
        ++Paints;
    }
};

} // namespace

class TestPaintPacer : public QObject {
    Q_OBJECT
private slots:
    void ChangesArePaintedAtMostOncePerRefresh();
};

void TestPaintPacer::ChangesArePaintedAtMostOncePerRefresh()
{
    QWidget window;
    window.resize(200, 50);
    auto* face = new TCounterFace(&window);
    face->resize(200, 50);
    auto* pacer = new TPaintPacer(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(face->Paints > 0);

    const int paintsBefore = face->Paints;
    constexpr int Changes = 3000;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Changes; ++i) {
        face->Value = i;
        face->update();
        QCoreApplication::processEvents(); // as the item runner does after every line
    }
    const qint64 elapsed = clock.nsecsElapsed();

    // The last change is painted without any further change or event of ours.
    QTRY_COMPARE(face->Painted, Changes - 1);
    // One paint per refresh that passed, the held one after the loop and the first, which
    // nothing holds back.
    const qint64 refreshes = elapsed / pacer->Interval();
    const int paints = face->Paints - paintsBefore;
    QVERIFY2(paints <= refreshes + 2, qPrintable(QStringLiteral("%1 paints in %2 refreshes").arg(paints).arg(refreshes)));
}

QTEST_MAIN(TestPaintPacer)
#include "tst_paintpacer.moc"
