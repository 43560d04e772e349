// artgen: draws the pictures of the main window and the about box.
//
//   artgen <out-dir> [--preview <file.png>]   draw every picture into <out-dir>
//   artgen --check <dir>                       verify the pictures in <dir>
//   artgen --icons <dir>                       draw the desktop icon into a hicolor theme
//                                              folder <dir> (<dir>/<N>x<N>/apps/xiuheng.png)
//
// Every picture is an uncompressed 24-bit bottom-up bitmap at its exact size, and none holds
// a pixel in the bitmap buttons' olive key colour (#808000): the buttons would punch holes
// into any picture that did.

#include "About.h"
#include "ArtKit.h"
#include "Background.h"
#include "BmpFile.h"
#include "Controls.h"
#include "Icon.h"
#include "Layout.h"
#include "Preview.h"

#include <QDir>
#include <QGuiApplication>
#include <QMap>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>

namespace {

QMap<QString, QImage> DrawAll()
{
    QMap<QString, QImage> pictures;
    const QImage background = DrawBackground();
    pictures["background.bmp"] = background;
    pictures["progress.bmp"] = DrawProgressStrip(background);
    pictures["help.bmp"] = DrawHelpLink(background);
    for (int i = 0; i < 6; ++i) {
        pictures[QStringLiteral("item%1_up.bmp").arg(i + 1)] = DrawItemButton(background, i, false);
        pictures[QStringLiteral("item%1_hot.bmp").arg(i + 1)] = DrawItemButton(background, i, true);
    }
    const std::pair<ButtonState, const char *> states[] = {
        {ButtonState::Up, "up"}, {ButtonState::Hot, "hot"}, {ButtonState::Down, "down"}};
    for (const auto &[state, name] : states) {
        pictures[QStringLiteral("close_%1.bmp").arg(name)] = DrawCloseButton(background, state);
        pictures[QStringLiteral("stop_%1.bmp").arg(name)] = DrawStopButton(background, state);
    }
    pictures["about.bmp"] = DrawAbout();
    return pictures;
}

QMap<QString, QSize> ExpectedSizes()
{
    QMap<QString, QSize> sizes;
    sizes["background.bmp"] = layout::Window;
    sizes["progress.bmp"] = layout::ImageJD.size();
    sizes["help.bmp"] = layout::ImgHelp.size();
    for (int i = 1; i <= 6; ++i) {
        sizes[QStringLiteral("item%1_up.bmp").arg(i)] = layout::ItemButton;
        sizes[QStringLiteral("item%1_hot.bmp").arg(i)] = layout::ItemButton;
    }
    for (const char *state : {"up", "hot", "down"}) {
        sizes[QStringLiteral("close_%1.bmp").arg(state)] = layout::BtnClose.size();
        sizes[QStringLiteral("stop_%1.bmp").arg(state)] = layout::BtnStop.size();
    }
    sizes["about.bmp"] = layout::About;
    return sizes;
}

int Check(const QString &dir)
{
    int failures = 0;
    const QMap<QString, QSize> sizes = ExpectedSizes();
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
        const QString problem = BmpFile::Verify(QDir(dir).filePath(it.key()), it.value().width(), it.value().height());
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(it.key()), qPrintable(problem));
            ++failures;
        }
    }
    if (failures == 0)
        std::printf("%d pictures in %s are in order\n", int(sizes.size()), qPrintable(dir));
    return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}

int Generate(const QString &dir, const QString &previewPath)
{
    ArtKit::RequireFonts();
    const QMap<QString, QImage> pictures = DrawAll();
    const QMap<QString, QSize> sizes = ExpectedSizes();
    if (pictures.keys() != sizes.keys())
        throw std::logic_error("drawn pictures and expected pictures differ");

    // Check everything before writing anything, so a bad run leaves the old set in place.
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it) {
        if (it.value().size() != sizes.value(it.key()))
            throw std::logic_error(it.key().toStdString() + " drawn at the wrong size");
        if (const int n = BmpFile::CountKeyPixels(it.value()); n != 0)
            throw std::runtime_error(it.key().toStdString() + " has " + std::to_string(n)
                                     + " pixels in the key colour #808000");
    }
    if (!QDir().mkpath(dir))
        throw std::runtime_error("cannot create " + dir.toStdString());
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it)
        BmpFile::Save(it.value(), QDir(dir).filePath(it.key()));
    if (!previewPath.isEmpty() && !ComposePreview(pictures).save(previewPath))
        throw std::runtime_error("cannot write " + previewPath.toStdString());
    std::printf("wrote %d pictures to %s\n", int(pictures.size()), qPrintable(dir));
    return Check(dir);
}

int Icons(const QString &dir)
{
    const QStringList problems = WriteIcons(dir, QStringLiteral("xiuheng"));
    for (const QString &problem : problems)
        std::fprintf(stderr, "%s\n", qPrintable(problem));
    if (!problems.isEmpty())
        return EXIT_FAILURE;
    std::printf("wrote the icon at %d sizes to %s\n", int(IconSizes().size()), qPrintable(dir));
    return EXIT_SUCCESS;
}

int Usage()
{
    std::fprintf(stderr, "usage: artgen <out-dir> [--preview <file.png>]\n       artgen --check <dir>\n"
                         "       artgen --icons <dir>\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList args = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    if (args.size() == 2 && args[0] == "--check")
        return Check(args[1]);
    const bool icons = args.size() == 2 && args[0] == "--icons";
    if (!icons && args.size() != 1 && !(args.size() == 3 && args[1] == "--preview"))
        return Usage();

    // Drawing needs fonts but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    try {
        if (icons)
            return Icons(args[1]);
        return Generate(args[0], args.size() == 3 ? args[2] : QString());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "artgen: %s\n", e.what());
        return EXIT_FAILURE;
    }
}
