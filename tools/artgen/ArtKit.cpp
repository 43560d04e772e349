/*
 * Drawing helpers for the art generator: font builders over fixed family lists, gradient and
 * rounded-path shortcuts, shadowed text, gradient-filled text outlines, and the shield emblem.
 * RequireFonts throws before any drawing if a named family is absent, since Qt would otherwise
 * substitute another face without notice. Prepare turns on antialiasing for a painter. Text,
 * GradientText and ShieldMark each wrap their pen, brush, font and transform changes in
 * save/restore, so the caller's painter state is left as it was.
 */
#include "ArtKit.h"

#include <QFontDatabase>
#include <QStringList>

#include <stdexcept>

namespace ArtKit {

void RequireFonts()
{
    const QStringList installed = QFontDatabase::families();
    QStringList missing;
    // Names are matched without regard to case. Every missing family is collected, so one
    // exception lists all of them.
    for (const QString &family : {SansFamily, SongFamily, LatinFamily})
        if (!installed.contains(family, Qt::CaseInsensitive))
            missing << family;
    if (!missing.isEmpty())
        throw std::runtime_error("fonts not installed: " + missing.join(", ").toStdString()
                                 + " (apt-get install fonts-wqy-microhei fonts-arphic-uming fonts-dejavu-core)");
}

namespace {

// Every builder goes through this function, so all art fonts prefer antialiasing and vertical-only
// hinting and are sized in pixels rather than points.
QFont Make(const QStringList &families, int pixelSize, bool bold)
{
    QFont f;
    f.setFamilies(families);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setHintingPreference(QFont::PreferVerticalHinting);
    return f;
}

} // namespace

QFont Sans(int pixelSize, bool bold) { return Make({SansFamily}, pixelSize, bold); }
QFont Song(int pixelSize) { return Make({SongFamily}, pixelSize, false); }
// Glyphs the Latin family lacks fall back to the sans family, the second entry in the list.
QFont Latin(int pixelSize, bool bold) { return Make({LatinFamily, SansFamily}, pixelSize, bold); }

QFont WindowFont()
{
    // Qt takes the first family in the list that is installed, so the two Song names are tried
    // before the installed Song and sans families.
    return Make({QStringLiteral("宋体"), QStringLiteral("SimSun"), SongFamily, SansFamily}, 12, false);
}

QFont TahomaFont() { return Make({QStringLiteral("Tahoma"), LatinFamily}, 12, false); }

QLinearGradient Vertical(const QRectF &r, const QColor &top, const QColor &bottom)
{
    // The gradient runs from the rectangle's top edge to its bottom edge, so a fill over the same
    // rectangle goes from top colour to bottom colour.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

QPainterPath Rounded(const QRectF &r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

void Text(QPainter &p, const QRectF &box, int flags, const QString &text, const QFont &font,
          const QColor &colour, const QColor &shadow, double dx)
{
    p.save();
    p.setFont(font);
    // An invalid shadow colour skips the shadow pass. Otherwise the shadow is drawn first, dx
    // right and 1 down, so the main text lands on top of it.
    if (shadow.isValid()) {
        p.setPen(shadow);
        p.drawText(box.translated(dx, 1), flags, text);
    }
    p.setPen(colour);
    p.drawText(box, flags, text);
    p.restore();
}

void GradientText(QPainter &p, const QPointF &baseline, const QString &text, const QFont &font,
                  const QColor &top, const QColor &bottom, const QColor &shadow)
{
    QPainterPath path;
    path.addText(baseline, font, text);
    // The gradient spans the outline's own bounds, not the baseline, so the top colour starts at
    // the tallest glyph.
    const QRectF bounds = path.boundingRect();
    p.save();
    p.setPen(Qt::NoPen);
    if (shadow.isValid()) {
        p.setBrush(shadow);
        // The shadow copy of the outline sits 1.5 units lower and is filled before the gradient
        // outline covers it.
        p.drawPath(path.translated(0, 1.5));
    }
    p.setBrush(Vertical(bounds, top, bottom));
    p.drawPath(path);
    p.restore();
}

void ShieldMark(QPainter &p, const QRectF &box)
{
    p.save();
    p.translate(box.topLeft());
    // After this scale the code below works in a 32 by 36 grid. A 24 by 28 box gives factors of
    // 0.75 and about 0.78.
    p.scale(box.width() / 32.0, box.height() / 36.0);

    // Shield outline in a 32 x 36 design grid.
    QPainterPath shield;
    shield.moveTo(16, 1);
    shield.cubicTo(21, 4, 26, 5, 31, 5);
    shield.lineTo(31, 16);
    shield.cubicTo(31, 25, 24, 31.5, 16, 35);
    shield.cubicTo(8, 31.5, 1, 25, 1, 16);
    shield.lineTo(1, 5);
    shield.cubicTo(6, 5, 11, 4, 16, 1);
    shield.closeSubpath();

    // Soft drop shadow, then the gold rim, then the blue face.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawPath(shield.translated(0.6, 1.2));
    QLinearGradient rim(QPointF(0, 0), QPointF(0, 36));
    rim.setColorAt(0, QColor(0xFF, 0xE6, 0x8C));
    rim.setColorAt(0.5, QColor(0xE8, 0xB0, 0x2A));
    rim.setColorAt(1, QColor(0xB0, 0x78, 0x0C));
    p.setBrush(rim);
    p.drawPath(shield);

    QTransform inset;
    inset.translate(16, 18.5);
    inset.scale(0.82, 0.84);
    // This maps each point to x' = 16 + 0.82(x - 16) and y' = 18.5 + 0.84(y - 18). For example,
    // the tip (16, 1) goes to about (16, 4.2) and the side at x = 1 to 3.7, which leaves a gold
    // rim roughly 2.7 units wide.
    inset.translate(-16, -18);
    const QPainterPath face = inset.map(shield);
    QLinearGradient blue(QPointF(0, 3), QPointF(0, 33));
    blue.setColorAt(0, QColor(0x5A, 0xA8, 0xF0));
    blue.setColorAt(0.55, QColor(0x1E, 0x6C, 0xC8));
    blue.setColorAt(1, QColor(0x10, 0x3E, 0x86));
    p.setBrush(blue);
    p.drawPath(face);

    // A white double peak: the mountain of the product's name.
    QPainterPath peak;
    peak.moveTo(6.5, 24);
    peak.lineTo(13, 12.5);
    peak.lineTo(16.5, 18);
    peak.lineTo(19.5, 14.5);
    peak.lineTo(25.5, 24);
    peak.closeSubpath();
    p.setBrush(QColor(0xFF, 0xFF, 0xFF, 240));
    // Clipping to the inset face keeps the peaks inside the blue area.
    p.drawPath(peak.intersected(face));
    QPainterPath snowline;
    snowline.moveTo(6.5, 24);
    snowline.lineTo(25.5, 24);
    p.setPen(QPen(QColor(0xFF, 0xD8, 0x60), 1.6, Qt::SolidLine, Qt::RoundCap));
    // A round-capped gold line sits 2.5 units below the peaks' base.
    p.drawLine(QPointF(8.5, 26.5), QPointF(23.5, 26.5));

    // Gloss across the upper half.
    QPainterPath gloss;
    gloss.addEllipse(QRectF(-6, -14, 44, 28));
    QLinearGradient shine(QPointF(0, 2), QPointF(0, 14));
    shine.setColorAt(0, QColor(255, 255, 255, 110));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    // The ellipse reaches only down to y 14, and clipping to the face keeps the shine off the gold
    // rim.
    p.drawPath(gloss.intersected(face));
    p.restore();
}

void Prepare(QPainter &p)
{
    // Callers must set these hints before drawing. DrawAbout does so right after creating its
    // painter.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

} // namespace ArtKit
