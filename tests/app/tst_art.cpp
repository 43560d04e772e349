// The artwork: every picture compiled into the program is the bitmap file it was made from,
// as Qt's own reader sees it; and the packer's reader takes the bitmap shapes it must and
// refuses the rest.

#include "ArtImage.h"
#include "BmpReader.h"

#include <QDir>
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
    void picturesAreReadOnlyViews();
    void bitmapShapes_data();
    void bitmapShapes();
};

void TestArt::everyPictureAsQtReadsIt()
{
    const QDir folder(QStringLiteral(XH_ART_DIR));
    QStringList files;
    for (const QString& file : folder.entryList({QStringLiteral("*.bmp")}, QDir::Files))
        files << QFileInfo(file).completeBaseName();
    QVERIFY(files.size() >= 20);
    QStringList packed = app::ArtNames();
    packed.sort();
    QCOMPARE(packed, files); // every bitmap is compiled in, and nothing else
    for (const QString& name : files) {
        const QImage ours = app::LoadArt(name);
        const QImage qt = QImage(folder.filePath(name + ".bmp")).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!ours.isNull(), qPrintable(name));
        QCOMPARE(ours, qt);
    }
    QVERIFY(app::LoadArt(QStringLiteral("no such picture")).isNull());
}

// A change to a picture (the item buttons swap theirs) leaves the compiled pixels alone.
void TestArt::picturesAreReadOnlyViews()
{
    QImage picture = app::LoadArt(QStringLiteral("help"));
    const QImage before = picture.copy();
    picture.setPixel(0, 0, 0xFF123456u);
    QCOMPARE(picture.pixel(0, 0), 0xFF123456u);
    QCOMPARE(app::LoadArt(QStringLiteral("help")), before);
}

void TestArt::bitmapShapes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("readable");
    // Row padding: 3 bytes of pixels take 4 in the file.
    QTest::newRow("bottom-up, odd width") << Bitmap(5, 3) << true;
    QTest::newRow("top-down") << Bitmap(4, -6) << true;
    QTest::newRow("one pixel") << Bitmap(1, 1) << true;
    // Nothing else is packed: the build stops on it.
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
    const auto pixels = artpack::ReadBitmap(std::string_view(file.constData(), std::size_t(file.size())));
    QCOMPARE(pixels.has_value(), readable);
    if (readable) {
        const QImage ours(reinterpret_cast<const uchar*>(pixels->Rows.data()), pixels->Width, pixels->Height,
                          pixels->Width * 4, QImage::Format_RGB32);
        QCOMPARE(ours, QImage::fromData(file, "BMP").convertToFormat(QImage::Format_RGB32));
    }
}

QTEST_MAIN(TestArt)
#include "tst_art.moc"
