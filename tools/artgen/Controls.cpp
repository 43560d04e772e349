/*
 * Paints the pictures for the controls that sit over the background. Each function starts from
 * Ground, a copy of the background under its control's layout rectangle, so the corners outside
 * the rounded shapes match the face. It then draws the control's shape, gloss and label on that
 * copy with the ArtKit helpers. Item buttons come as normal and hot pictures, and the close and
 * stop buttons as up, hot and down pictures chosen by a switch on ButtonState.
 */
#include "Controls.h"

#include "ArtKit.h"
#include "Layout.h"

#include <QRadialGradient>

using namespace ArtKit;

namespace {

QImage Ground(const QImage &background, const QRect &place)
{
    // The result has the control's own size, so drawing coordinates below start at 0,0.
    return background.copy(place).convertToFormat(QImage::Format_RGB32);
}

} // namespace

QImage DrawProgressStrip(const QImage &background)
{
    // The control shows the left part of this picture at the progress width, so the bar is
    // one piece with no feature that would look wrong when cut off at the right.
    QImage image = Ground(background, layout::ImageJD);
    QPainter p(&image);
    Prepare(p);
    const QRectF bar = QRectF(0, 0, image.width(), image.height()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = Rounded(bar, 8.5);

    QLinearGradient orange(bar.topLeft(), bar.bottomLeft());
    orange.setColorAt(0, QColor(0xFF, 0xC8, 0x6E));
    orange.setColorAt(0.45, QColor(0xFF, 0x96, 0x1C));
    orange.setColorAt(1, QColor(0xE0, 0x62, 0x00));
    p.setPen(Qt::NoPen);
    p.setBrush(orange);
    p.drawPath(shape);

    // Diagonal stripes, then a gloss on the upper half.
    p.save();
    p.setClipPath(shape);
    p.setBrush(QColor(255, 255, 255, 30));
    // Stripes repeat every 14 pixels, each a 7-pixel band slanting up to the right. Starting at
    // -20 and running to width + 20 covers both ends, and the clip keeps them inside the bar.
    for (int x = -20; x < image.width() + 20; x += 14) {
        QPolygonF stripe;
        stripe << QPointF(x, 18) << QPointF(x + 7, 18) << QPointF(x + 14, 0) << QPointF(x + 7, 0);
        p.drawPolygon(stripe);
    }
    // The gloss gradient spans y 1 to 9, matching the 7-pixel-high strip drawn with it.
    p.setBrush(Vertical(QRectF(0, 1, 1, 8), QColor(255, 255, 255, 130), QColor(255, 255, 255, 20)));
    p.drawPath(Rounded(QRectF(3, 1.5, image.width() - 6, 7), 3.5));
    p.restore();

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xB8, 0x4E, 0x00), 1));
    // The outline is stroked last, over the stripes and gloss, so its edge stays unbroken.
    p.drawPath(shape);
    return image;
}

QImage DrawHelpLink(const QImage &background)
{
    QImage image = Ground(background, layout::ImgHelp);
    QPainter p(&image);
    Prepare(p);
    const QFont font = Sans(12, true);
    const QString text = QStringLiteral("帮助和支持");
    const QColor orange(0xEE, 0x8A, 0x00);
    Text(p, QRectF(3, 0, 64, 18), Qt::AlignLeft | Qt::AlignVCenter, text, font, orange, QColor(255, 255, 255, 220));

    // The triangle starts 5 pixels after the measured end of the text, which begins at x 3, so it
    // follows the label whatever its width.
    const double x = 3 + QFontMetricsF(font).horizontalAdvance(text) + 5;
    QPolygonF triangle;
    triangle << QPointF(x, 5) << QPointF(x + 5.5, 9) << QPointF(x, 13);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 220));
    // A light copy one pixel lower gives the triangle the same shadow as the text.
    p.drawPolygon(triangle.translated(0, 1));
    p.setBrush(orange);
    p.drawPolygon(triangle);
    return image;
}

QString ItemLabel(int index)
{
    static const char *const labels[6] = {
        "系统危险文件加固设置权限", "系统危险文件夹权限加固", "系统危险服务优化",
        "系统危险组件及注册表加固", "DDOS防御注册表加固",     "每天定时重起-时间5点",
    };
    // index must be 0..5; the table has no other entries.
    return QString::fromUtf8(labels[index]);
}

QImage DrawItemButton(const QImage &background, int index, bool hot)
{
    QImage image = Ground(background, layout::ItemButtonRect(index));
    QPainter p(&image);
    Prepare(p);
    const QRectF face = QRectF(0, 0, image.width(), image.height()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = Rounded(face, 4);

    QLinearGradient fill(face.topLeft(), face.bottomLeft());
    QColor border, highlight, shadow;
    if (hot) {
        fill.setColorAt(0, QColor(0xFF, 0xBE, 0x55));
        fill.setColorAt(0.5, QColor(0xFF, 0x93, 0x1E));
        // Stops at 0.5 and 0.51 make a hard step at mid-height, which gives the face a glassy
        // split in both states.
        fill.setColorAt(0.51, QColor(0xF8, 0x83, 0x0E));
        fill.setColorAt(1, QColor(0xE0, 0x5E, 0x00));
        border = QColor(0xA8, 0x48, 0x00);
        highlight = QColor(255, 255, 255, 120);
        shadow = QColor(0x8A, 0x36, 0x00, 200);
    } else {
        fill.setColorAt(0, QColor(0x5C, 0x61, 0x67));
        fill.setColorAt(0.5, QColor(0x33, 0x36, 0x3A));
        fill.setColorAt(0.51, QColor(0x26, 0x28, 0x2B));
        fill.setColorAt(1, QColor(0x08, 0x09, 0x0A));
        border = QColor(0x02, 0x02, 0x03);
        highlight = QColor(255, 255, 255, 60);
        shadow = QColor(0, 0, 0, 220);
    }
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawPath(shape);
    p.setPen(QPen(highlight, 1));
    // A one-pixel highlight just inside the top edge, kept clear of the rounded corners.
    p.drawLine(QPointF(4, 1.5), QPointF(image.width() - 4, 1.5));

    // Item number in a small disc at the left.
    const QPointF disc(14.5, 16);
    p.setPen(Qt::NoPen);
    if (hot) {
        p.setBrush(QColor(0x9A, 0x40, 0x00, 120));
        p.drawEllipse(disc + QPointF(0, 1), 7.5, 7.5);
        // The gradient box covers x 7 to 22 and y 8.5 to 23.5. That spans the radius-7 disc
        // centred at 14.5, 16 with half a pixel to spare.
        p.setBrush(Vertical(QRectF(7, 8.5, 15, 15), QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xE8, 0xCC)));
    } else {
        p.setBrush(QColor(0, 0, 0, 160));
        p.drawEllipse(disc + QPointF(0, 1), 7.5, 7.5);
        p.setBrush(Vertical(QRectF(7, 8.5, 15, 15), QColor(0xFF, 0xC0, 0x50), QColor(0xE8, 0x70, 0x08)));
    }
    p.drawEllipse(disc, 7, 7);
    // The number is centred in a 16 x 16 box on the disc. Hot pairs a white disc with an orange
    // digit, and normal an orange disc with a white digit.
    Text(p, QRectF(disc.x() - 8, disc.y() - 8, 16, 16), Qt::AlignCenter, QString::number(index + 1), Latin(10, true),
         hot ? QColor(0xE0, 0x62, 0x00) : QColor(0xFF, 0xFF, 0xFF));

    // The label starts at x 27, right of the disc, and ends 2 pixels before the right edge.
    Text(p, QRectF(27, 0, image.width() - 29, image.height()), Qt::AlignLeft | Qt::AlignVCenter, ItemLabel(index),
         Sans(13), QColor(0xFF, 0xFF, 0xFF), shadow);
    return image;
}

QImage DrawCloseButton(const QImage &background, ButtonState state)
{
    QImage image = Ground(background, layout::BtnClose);
    QPainter p(&image);
    Prepare(p);

    // The dark square the round button sits on.
    const QRectF square(0.5, 5, 24, 25);
    p.setPen(QPen(QColor(0x05, 0x06, 0x07), 1));
    p.setBrush(Vertical(square, QColor(0x0C, 0x0E, 0x10), QColor(0x1A, 0x1D, 0x21)));
    p.drawPath(Rounded(square, 4));
    p.setPen(QPen(QColor(255, 255, 255, 26), 1));
    p.drawLine(QPointF(3, 30.5), QPointF(22, 30.5));

    QColor top, mid, bottom, rim, glyph;
    // Each of the three states sets all five colours.
    switch (state) {
    case ButtonState::Up:
        top = QColor(0xFF, 0xF0, 0x8A), mid = QColor(0xFF, 0xD0, 0x2A), bottom = QColor(0xE0, 0xA0, 0x00);
        rim = QColor(0x8C, 0x5E, 0x00), glyph = QColor(0x6A, 0x3A, 0x00);
        break;
    case ButtonState::Hot:
        top = QColor(0xFF, 0xC8, 0x70), mid = QColor(0xFF, 0x8E, 0x1A), bottom = QColor(0xDA, 0x5A, 0x00);
        rim = QColor(0x8A, 0x34, 0x00), glyph = QColor(0xFF, 0xFF, 0xFF);
        break;
    case ButtonState::Down:
        top = QColor(0xF2, 0xE0, 0x90), mid = QColor(0xFF, 0xF0, 0xB0), bottom = QColor(0xFF, 0xFA, 0xD8);
        rim = QColor(0xA0, 0x80, 0x30), glyph = QColor(0x7A, 0x52, 0x10);
        break;
    }
    // The pressed picture moves the button 0.6 pixels down. Its gradient grows lighter towards the
    // bottom, reversing the raised look.
    const double shift = state == ButtonState::Down ? 0.6 : 0;
    const QPointF c(12.5, 17.5 + shift);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 140));
    p.drawEllipse(c + QPointF(0, 1), 11, 11);
    QLinearGradient g(c - QPointF(0, 10.5), c + QPointF(0, 10.5));
    g.setColorAt(0, top);
    g.setColorAt(0.5, mid);
    g.setColorAt(1, bottom);
    p.setPen(QPen(rim, 1));
    p.setBrush(g);
    p.drawEllipse(c, 10.5, 10.5);
    if (state != ButtonState::Down) {
        QPainterPath disc;
        disc.addEllipse(c, 10, 10);
        QPainterPath cap;
        // The gloss is the part of the face inside an ellipse over its top 11 pixels; it is left
        // out when pressed.
        cap.addEllipse(QRectF(c.x() - 9, c.y() - 10.5, 18, 11));
        p.setPen(Qt::NoPen);
        p.setBrush(Vertical(QRectF(0, c.y() - 9, 1, 9), QColor(255, 255, 255, 150), QColor(255, 255, 255, 20)));
        p.drawPath(disc.intersected(cap));
    }
    // An invalid QColor as the shadow means no shadow is drawn, so only the hot state puts one
    // under its white glyph.
    Text(p, QRectF(c.x() - 9, c.y() - 9.5, 18, 18), Qt::AlignCenter, QStringLiteral("退"), Sans(14, true), glyph,
         state == ButtonState::Hot ? QColor(0x90, 0x38, 0x00, 160) : QColor());
    return image;
}

QImage DrawStopButton(const QImage &background, ButtonState state)
{
    QImage image = Ground(background, layout::BtnStop);
    QPainter p(&image);
    Prepare(p);

    QColor top, bottom, rim, glyph;
    switch (state) {
    case ButtonState::Up:
        top = QColor(0xFF, 0xD8, 0x5A), bottom = QColor(0xF0, 0x90, 0x10);
        rim = QColor(0x80, 0x48, 0x00), glyph = QColor(0x5A, 0x28, 0x00);
        break;
    case ButtonState::Hot:
        top = QColor(0xFF, 0xB8, 0x58), bottom = QColor(0xF0, 0x64, 0x00);
        rim = QColor(0x80, 0x30, 0x00), glyph = QColor(0xFF, 0xFF, 0xFF);
        break;
    case ButtonState::Down:
        top = QColor(0xE0, 0x80, 0x08), bottom = QColor(0xFF, 0xC8, 0x4A);
        rim = QColor(0x70, 0x3C, 0x00), glyph = QColor(0x4A, 0x20, 0x00);
        break;
    }
    // Down shifts the tile a whole pixel lower and drops both the drop shadow and the top
    // highlight, so it looks pushed in.
    const double shift = state == ButtonState::Down ? 1 : 0;
    const QRectF tile = QRectF(2.5, 1.5 + shift, 20, 15);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    if (state != ButtonState::Down)
        p.drawPath(Rounded(tile.translated(0, 1), 3.5));
    p.setPen(QPen(rim, 1));
    p.setBrush(Vertical(tile, top, bottom));
    p.drawPath(Rounded(tile, 3.5));
    if (state != ButtonState::Down) {
        p.setPen(QPen(QColor(255, 255, 255, 110), 1));
        p.drawLine(QPointF(tile.left() + 3, tile.top() + 1), QPointF(tile.right() - 3, tile.top() + 1));
    }

    // Stop glyph: a small rounded square.
    const QRectF glyphBox(tile.center().x() - 4, tile.center().y() - 4, 8, 8);
    // The tile spans x 2.5 to 22.5 and y 1.5 to 16.5. The 8 x 8 glyph box centred on it spans x
    // 8.5 to 16.5 and y 5 to 13, one pixel lower when pressed.
    p.setPen(Qt::NoPen);
    if (state == ButtonState::Hot) {
        p.setBrush(QColor(0x90, 0x38, 0x00, 150));
        p.drawPath(Rounded(glyphBox.translated(0, 1), 1.5));
    }
    p.setBrush(glyph);
    p.drawPath(Rounded(glyphBox, 1.5));
    return image;
}
