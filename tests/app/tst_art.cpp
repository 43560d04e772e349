// The artwork reader: every picture of the program as Qt's own reader sees it, and bitmap
// files of the shapes it must read or refuse.

#include "ArtImage.h"

#include <QBuffer>
#include <QDirIterator>
#include <QtTest>

namespace {

// A 24-bit bitmap file of the given size with a pattern that tells every pixel apart;
// height < 0 stores the rows top-down.
QByteArray Bitmap(int width, int height, int bitsPerPixel = 24, int compression = 0)
{
    const int rows = std::abs(height);
    const int stride = (width * 3 + 3) & ~3;
    QByteArray file(54 + stride * rows, '\0');
    auto put = [&file](int at, quint32 value, int size) {
        for (int i = 0; i < size; ++i)
            file[at + i] = char(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, quint32(file.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, quint32(width), 4);
    put(22, quint32(height), 4);
    put(26, 1, 2);
    put(28, quint32(bitsPerPixel), 2);
    put(30, quint32(compression), 4);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                file[54 + y * stride + x * 3 + c] = char(x * 7 + y * 31 + c * 85);
    return file;
}

} // namespace

class TestArt : public QObject {
    Q_OBJECT
private slots:
    void everyPictureAsQtReadsIt();
    void bitmapShapes_data();
    void bitmapShapes();
};

void TestArt::everyPictureAsQtReadsIt()
{
    Q_INIT_RESOURCE(art);
    int pictures = 0;
    for (QDirIterator it(QStringLiteral(":/art")); it.hasNext();) {
        const QString path = it.next();
        const QString name = QFileInfo(path).completeBaseName();
        const QImage ours = LoadArt(name);
        const QImage qt = QImage(path).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!ours.isNull(), qPrintable(name));
        QCOMPARE(ours, qt);
        ++pictures;
    }
    QVERIFY(pictures >= 20);
}

void TestArt::bitmapShapes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("readable");
    // Row padding: 3 bytes of pixels take 4 in the file.
    QTest::newRow("bottom-up, odd width") << Bitmap(5, 3) << true;
    QTest::newRow("top-down") << Bitmap(4, -6) << true;
    QTest::newRow("one pixel") << Bitmap(1, 1) << true;
    // Anything else is left to Qt's reader.
    QTest::newRow("8 bits per pixel") << Bitmap(4, 4, 8) << false;
    QTest::newRow("run-length packed") << Bitmap(4, 4, 24, 1) << false;
    QTest::newRow("cut short") << Bitmap(5, 3).left(54 + 16 * 2) << false;
    QTest::newRow("no header") << QByteArray("BM") << false;
    QTest::newRow("not a bitmap") << QByteArray(100, 'x') << false;
    QByteArray zeroWide = Bitmap(1, 1);
    zeroWide[18] = 0;
    QTest::newRow("no width") << zeroWide << false;
}

void TestArt::bitmapShapes()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, readable);
    const QImage ours = DecodeBitmap(file);
    QCOMPARE(!ours.isNull(), readable);
    if (readable)
        QCOMPARE(ours, QImage::fromData(file, "BMP").convertToFormat(QImage::Format_RGB32));
}

QTEST_MAIN(TestArt)
#include "tst_art.moc"
