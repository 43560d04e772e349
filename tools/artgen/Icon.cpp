/*
 * Draws the shield as a square icon on a transparent background and writes it at a fixed set of
 * sizes as PNG files. Each file is then read back and checked for its size, its alpha channel,
 * clear corners and an opaque centre.
 */
#include "Icon.h"

#include "ArtKit.h"

#include <QDir>

#include <stdexcept>

using namespace ArtKit;

QImage DrawIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    Prepare(p);
    // The shield's design grid is 32 x 36; its drop shadow reaches a little below the grid,
    // so the box stops just short of the square's height.
    const double h = size * 0.96;
    const double w = h * 32.0 / 36.0;
    ShieldMark(p, QRectF((size - w) / 2.0, 0, w, h));
    p.end();
    return image;
}

QList<int> IconSizes()
{
    return {16, 22, 24, 32, 48, 64, 128, 256};
}

QStringList WriteIcons(const QString &dir, const QString &name)
{
    QStringList problems;
    for (const int size : IconSizes()) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(dir).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(folder, name);
        // A failure to create the folder or save the file throws at once. The read-back checks
        // below only collect messages, so every size is still written.
        if (!QDir().mkpath(folder) || !DrawIcon(size).save(file, "PNG"))
            throw std::runtime_error("cannot write " + file.toStdString());

        const QImage read(file);
        const auto problem = [&](const QString &what) { problems << QStringLiteral("%1: %2").arg(file, what); };
        if (read.size() != QSize(size, size)) {
            problem(QStringLiteral("%1x%2 instead of %3x%3").arg(read.width()).arg(read.height()).arg(size));
            // With a wrong size, the corner and centre pixels may lie outside the image, so the
            // other checks are skipped.
            continue;
        }
        if (!read.hasAlphaChannel())
            problem(QStringLiteral("no alpha channel"));
        for (const QPoint corner : {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
            if (qAlpha(read.pixel(corner)) != 0)
                problem(QStringLiteral("corner %1,%2 is not clear").arg(corner.x()).arg(corner.y()));
        if (qAlpha(read.pixel(size / 2, size / 2)) != 255)
            problem(QStringLiteral("the centre is not opaque"));
    }
    return problems;
}
