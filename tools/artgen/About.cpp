/*
 * Paints the about box's face into an opaque image sized by layout::About. It draws a dark
 * vertical-gradient panel, a title strip with the shield mark and a gradient title, and a rounded
 * version row. It adds a description with a green side bar, a footer, and a 1-pixel outer frame.
 * Prepare turns antialiasing on first, and later fills cover earlier ones, so the frame comes last
 * to lie over the panel's edge. The version heading is placed from layout::LblVer so that it ends
 * one pixel left of that point.
 */
#include "About.h"

#include "ArtKit.h"
#include "Layout.h"

using namespace ArtKit;

QImage DrawAbout()
{
    QImage image(layout::About, QImage::Format_RGB32);
    QPainter p(&image);
    Prepare(p);
    const double w = image.width(), h = image.height();

    // Panel with a frame: the box is borderless, so the picture carries its own edge.
    p.fillRect(QRectF(0, 0, w, h), Vertical(QRectF(0, 0, w, h), QColor(0x2E, 0x34, 0x3B), QColor(0x17, 0x1A, 0x1E)));

    // Title strip.
    const QRectF strip(0, 0, w, 44);
    // The title strip is 44 pixels tall, with a near-black line at y 44 and a 2-pixel accent under
    // that at 45.
    p.fillRect(strip, Vertical(strip, QColor(0x3C, 0x44, 0x4E), QColor(0x25, 0x2A, 0x30)));
    p.fillRect(QRectF(0, 44, w, 1), QColor(0x0C, 0x0E, 0x10));
    QLinearGradient accent(QPointF(0, 0), QPointF(w, 0));
    accent.setColorAt(0, QColor(0xFF, 0xB8, 0x40));
    accent.setColorAt(0.7, QColor(0xF0, 0x78, 0x10));
    // The accent is solid up to 70% of the width and then fades to full transparency at the right
    // edge.
    accent.setColorAt(1, QColor(0xF0, 0x78, 0x10, 0));
    p.fillRect(QRectF(0, 45, w, 2), accent);

    // The shield is drawn in a 24 by 28 box, scaled down from its 32 by 36 design grid.
    ShieldMark(p, QRectF(12, 8, 24, 28));
    GradientText(p, QPointF(43, 28), QStringLiteral("岫衡服务器安全加固"), Sans(17, true), QColor(0xFF, 0xF2, 0xC8),
                 QColor(0xF2, 0xB8, 0x48), QColor(0, 0, 0, 170));

    // Version row: the heading ends just left of lblVer, on its line.
    const QRectF row(12, 57.5, w - 24, 25);
    p.setPen(QPen(QColor(0x08, 0x0A, 0x0C), 1));
    p.setBrush(QColor(0x12, 0x15, 0x18));
    p.drawPath(Rounded(row.adjusted(0.5, 0, -0.5, 0), 4));
    p.setPen(QPen(QColor(255, 255, 255, 24), 1));
    p.drawLine(QPointF(row.left() + 4, row.bottom() + 1), QPointF(row.right() - 4, row.bottom() + 1));
    // The heading box is 59 wide and ends at LblVer.x() - 1, with the text right-aligned so it
    // meets the label's left edge.
    Text(p, QRectF(layout::LblVer.x() - 60, layout::LblVer.y() - 1, 59, 14), Qt::AlignRight | Qt::AlignVCenter,
         QStringLiteral("版本："), Sans(12), QColor(0xC0, 0xC8, 0xD2));

    // Description.
    const QFont body = Sans(12);
    const QColor bodyColour(0xC0, 0xC8, 0xD2);
    // The 3 by 32 bar runs beside both description lines, which start at y 99 and 118.
    p.fillRect(QRectF(16, 101, 3, 32), Vertical(QRectF(16, 101, 3, 32), QColor(0x72, 0xC8, 0x4A), QColor(0x2E, 0x80, 0x1C)));
    Text(p, QRectF(26, 99, w - 36, 17), Qt::AlignLeft | Qt::AlignVCenter,
         QStringLiteral("一键加固文件、目录与服务权限，"), body, bodyColour);
    Text(p, QRectF(26, 118, w - 36, 17), Qt::AlignLeft | Qt::AlignVCenter,
         QStringLiteral("有效抵御黑客入侵与 DDoS 攻击。"), body, bodyColour);

    // Footer.
    QLinearGradient rule(QPointF(12, 0), QPointF(w - 12, 0));
    rule.setColorAt(0, QColor(0x5A, 0x65, 0x72, 0));
    rule.setColorAt(0.5, QColor(0x5A, 0x65, 0x72));
    rule.setColorAt(1, QColor(0x5A, 0x65, 0x72, 0));
    // The 1-pixel rule fades in from the left and out to the right, peaking at the middle, with a
    // faint dark line under it at y 164.
    p.fillRect(QRectF(12, 163, w - 24, 1), rule);
    p.fillRect(QRectF(12, 164, w - 24, 1), QColor(0, 0, 0, 70));
    Text(p, QRectF(0, 170, w, 16), Qt::AlignCenter, QStringLiteral("Copyright © 2010 岫衡安全  版权所有"), Sans(11),
         QColor(0x86, 0x92, 0x9E));

    // Outer frame.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x06, 0x07, 0x08), 1));
    // The half-pixel rectangle of w - 1 by h - 1 keeps the frame on the outermost pixel ring. A
    // faint light line one pixel inside follows along the top.
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    p.setPen(QPen(QColor(255, 255, 255, 30), 1));
    p.drawLine(QPointF(1.5, 1.5), QPointF(w - 1.5, 1.5));
    return image;
}
