#pragma once

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>

// Small drawing helpers shared by every picture: fonts, gradients, text with a shadow.
namespace ArtKit {

inline const QString SansFamily = QStringLiteral("WenQuanYi Micro Hei");
inline const QString SongFamily = QStringLiteral("AR PL UMing CN");
inline const QString LatinFamily = QStringLiteral("DejaVu Sans");

// Throws std::runtime_error naming the font families that are missing, so a machine
// without them does not silently produce different art.
void RequireFonts();

QFont Sans(int pixelSize, bool bold = false);
QFont Song(int pixelSize);
QFont Latin(int pixelSize, bool bold = false);

// The fonts the window itself uses for its labels (for the preview only).
QFont WindowFont();
QFont TahomaFont();

QLinearGradient Vertical(const QRectF &r, const QColor &top, const QColor &bottom);
QPainterPath Rounded(const QRectF &r, double radius);

// Draws `text` into `box` with Qt alignment `flags`; a valid `shadow` is drawn first,
// offset by one pixel down (and `dx` across).
void Text(QPainter &p, const QRectF &box, int flags, const QString &text, const QFont &font,
          const QColor &colour, const QColor &shadow = QColor(), double dx = 0);

// Text filled with a vertical gradient (for large headings).
void GradientText(QPainter &p, const QPointF &baseline, const QString &text, const QFont &font,
                  const QColor &top, const QColor &bottom, const QColor &shadow);

// The product mark: a blue shield with a white peak and a gold rim, fitting `box`.
void ShieldMark(QPainter &p, const QRectF &box);

// A painter set up for smooth shapes and antialiased text.
void Prepare(QPainter &p);

} // namespace ArtKit
