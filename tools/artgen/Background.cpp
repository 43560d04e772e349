/*
 * Paints the window's background into one opaque image. Each file-local routine draws one region
 * with a shared painter. DrawBackground calls them in a fixed order, so later regions cover
 * earlier ones: the ground first, then the title band, status box, side panel, badge and info
 * panel, and the footer last. Positions come from the layout namespace, mixed with fixed pixel
 * numbers that assume a 600-pixel width. Framed rectangles are inset by half a pixel so their
 * one-pixel antialiased outlines land on whole pixels.
 */
#include "Background.h"

#include "ArtKit.h"
#include "Layout.h"

#include <QRadialGradient>


using namespace ArtKit;

namespace {

// End colours of the title band's vertical gradient, light at the top and darker where the band
// meets the ground.
const QColor BandTop(0xFB, 0xFC, 0xFE);
const QColor BandBottom(0xDC, 0xE4, 0xED);

void DrawGround(QPainter &p)
{
    const QRectF all(0, 0, layout::Window.width(), layout::Window.height());
    // Fills the whole window, but the gradient runs only from the band's bottom to the footer's
    // top. Outside that span the end colours are padded out, and both ends are later painted over
    // by the band and the footer.
    p.fillRect(all, Vertical(QRectF(0, layout::BandBottom, 600, layout::FooterTop - layout::BandBottom),
                             QColor(0x33, 0x39, 0x40), QColor(0x25, 0x29, 0x2E)));

    // A warm glow behind the welcome badge, faint enough to stay a ground.
    QRadialGradient glow(layout::BadgeCentre, 150);
    glow.setColorAt(0, QColor(0xFF, 0xC8, 0x50, 34));
    glow.setColorAt(1, QColor(0xFF, 0xC8, 0x50, 0));
    // The glow has radius 150 around the badge centre, is 34/255 opaque at its middle and fades to
    // clear at its edge.
    p.fillRect(QRectF(0, layout::BandBottom, 600, layout::FooterTop - layout::BandBottom), glow);
}

void DrawTitleBand(QPainter &p)
{
    const QRectF band(0, 0, 600, layout::BandBottom);
    p.fillRect(band, Vertical(band, BandTop, BandBottom));
    // A faint sheen in the upper half, and crisp edge lines.
    p.fillRect(QRectF(0, 0, 600, 1), QColor(0xFF, 0xFF, 0xFF));
    // The light line is the band's last row and the near-black one is the ground's first row. The
    // 2-pixel translucent shadow below darkens the ground, so this must run after DrawGround.
    p.fillRect(QRectF(0, layout::BandBottom - 1, 600, 1), QColor(0xA9, 0xB6, 0xC4));
    p.fillRect(QRectF(0, layout::BandBottom, 600, 1), QColor(0x1A, 0x1D, 0x21));
    p.fillRect(QRectF(0, layout::BandBottom + 1, 600, 2), QColor(0, 0, 0, 40));

    ShieldMark(p, QRectF(12, 7, 30, 34));

    // Product title with a small Latin line beneath it.
    const QFont title = Sans(21, true);
    // The title baseline is at y 30 and the sub-line's box starts at y 34, so the Latin line sits
    // just under the heading. The white shadow lifts the dark text off the light band.
    GradientText(p, QPointF(50, 30), QStringLiteral("岫衡服务器安全加固"), title, QColor(0x24, 0x4E, 0x82),
                 QColor(0x12, 0x2C, 0x52), QColor(255, 255, 255, 200));
    QFont latin = Latin(8);
    latin.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    Text(p, QRectF(51, 34, 200, 12), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("SERVER SECURITY HARDENING"),
         latin, QColor(0x6E, 0x80, 0x94));
}

void DrawStatusBox(QPainter &p)
{
    // The half-pixel inset puts the one-pixel pen on pixel centres, so the outline stays inside
    // the layout rectangle and is crisp.
    const QRectF box = QRectF(layout::StatusBox).adjusted(0.5, 0.5, -0.5, -0.5);
    p.save();
    p.setPen(Qt::NoPen);
    // Inset look on the light band: a light lip below, a dark face with a top shadow.
    p.setBrush(QColor(0xFF, 0xFF, 0xFF, 200));
    // The white lip is drawn first, one pixel lower. The face drawn over it leaves only its bottom
    // edge showing as a highlight.
    p.drawPath(Rounded(box.translated(0, 1), 6));
    p.setBrush(Vertical(box, QColor(0x1B, 0x1F, 0x24), QColor(0x2D, 0x33, 0x3A)));
    p.setPen(QPen(QColor(0x14, 0x17, 0x1A), 1));
    p.drawPath(Rounded(box, 6));
    p.setPen(QPen(QColor(0, 0, 0, 90), 1));
    p.drawLine(QPointF(box.left() + 5, box.top() + 1.5), QPointF(box.right() - 5, box.top() + 1.5));
    p.restore();
}

void DrawSidePanel(QPainter &p)
{
    const QRectF panel = QRectF(layout::SidePanel).adjusted(0.5, 0.5, -0.5, -0.5);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    // The drop shadow is drawn 2 pixels lower, then the opaque panel on top of it, so only the
    // shadow's bottom edge shows.
    p.drawPath(Rounded(panel.translated(0, 2), 7));
    p.setBrush(QColor(0x1D, 0x21, 0x26));
    p.setPen(QPen(QColor(0x46, 0x4F, 0x59), 1));
    p.drawPath(Rounded(panel, 7));
    p.restore();
}

void DrawBadge(QPainter &p)
{
    const QPointF c = layout::BadgeCentre;
    const double r = layout::BadgeRadius;
    p.save();
    p.setPen(Qt::NoPen);

    // Shadow under the medal.
    QRadialGradient shadow(c + QPointF(0, 4), r + 6);
    // The shadow is solid out to 75 % of its radius r + 6, then fades to clear. Centred 4 pixels
    // low, it peeks out below the medal.
    shadow.setColorAt(0.75, QColor(0, 0, 0, 90));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.setBrush(shadow);
    p.drawEllipse(c + QPointF(0, 4), r + 6, r + 6);

    // Gold rim with a bevel, then the face.
    QLinearGradient gold(c - QPointF(r, r), c + QPointF(r, r));
    gold.setColorAt(0, QColor(0xFF, 0xF0, 0xA8));
    gold.setColorAt(0.45, QColor(0xF2, 0xBC, 0x38));
    gold.setColorAt(1, QColor(0x9E, 0x64, 0x06));
    p.setPen(QPen(QColor(0x6E, 0x44, 0x00), 1));
    p.setBrush(gold);
    p.drawEllipse(c, r, r);
    p.setPen(Qt::NoPen);
    // The ring runs dark at the top to light at the bottom, against the rim's light upper left,
    // which makes the bevel. The rim shows as a 5-pixel band outside it, and the ring as a 2-pixel
    // band around the face at r - 7.
    QLinearGradient ring(c - QPointF(0, r), c + QPointF(0, r));
    ring.setColorAt(0, QColor(0xA8, 0x6C, 0x06));
    ring.setColorAt(1, QColor(0xFF, 0xE8, 0x90));
    p.setBrush(ring);
    p.drawEllipse(c, r - 5, r - 5);
    // The highlight is centred 7 pixels left of and 9 above the middle, so the face looks lit from
    // the upper left.
    QRadialGradient face(c - QPointF(7, 9), r * 1.1);
    face.setColorAt(0, QColor(0xFF, 0xF6, 0xCC));
    face.setColorAt(0.5, QColor(0xF8, 0xCC, 0x50));
    face.setColorAt(1, QColor(0xD6, 0x94, 0x14));
    p.setBrush(face);
    p.drawEllipse(c, r - 7, r - 7);

    // Green check mark with a dark outline.
    QPainterPath check;
    check.moveTo(c + QPointF(-12, 0));
    check.lineTo(c + QPointF(-3.5, 9));
    check.lineTo(c + QPointF(13, -9));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x14, 0x5A, 0x14), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The 9-pixel dark stroke, one pixel lower, is mostly covered by the 6.5-pixel green stroke
    // drawn next. This leaves a dark edge of about 1.25 pixels at the sides and more below.
    p.drawPath(check.translated(0, 1));
    QLinearGradient green(c - QPointF(0, 10), c + QPointF(0, 10));
    green.setColorAt(0, QColor(0x7A, 0xE0, 0x4E));
    green.setColorAt(1, QColor(0x24, 0x9A, 0x22));
    p.setPen(QPen(QBrush(green), 6.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(check);

    // Gloss over the top of the medal.
    QPainterPath disc;
    disc.addEllipse(c, r - 7, r - 7);
    QPainterPath cap;
    // The cap ellipse is 2.2 r wide and runs from 1.65 r above the centre to 0.05 r above it.
    // Intersecting it with the face keeps the gloss on the face's upper half.
    cap.addEllipse(QRectF(c.x() - r * 1.1, c.y() - r * 1.65, r * 2.2, r * 1.6));
    QLinearGradient shine(c - QPointF(0, r), c);
    shine.setColorAt(0, QColor(255, 255, 255, 120));
    shine.setColorAt(1, QColor(255, 255, 255, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawPath(disc.intersected(cap));
    p.restore();

    // The welcome words to the right of the badge, and a hint beneath them.
    GradientText(p, QPointF(312, 118), QStringLiteral("欢迎使用"), Sans(28, true), QColor(0xFF, 0xF1, 0xC2),
                 QColor(0xF3, 0xB2, 0x36), QColor(0, 0, 0, 150));
    Text(p, QRectF(313, 128, 270, 14), Qt::AlignLeft | Qt::AlignVCenter,
         QStringLiteral("请在左侧选择加固项目，程序将自动完成配置"), Sans(12), QColor(0xB4, 0xBF, 0xCA),
         QColor(0, 0, 0, 120));
}

void DrawInfoPanel(QPainter &p)
{
    const QRectF panel = QRectF(layout::InfoPanel).adjusted(0.5, 0.5, -0.5, -0.5);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawPath(Rounded(panel.translated(0, 2), 7));
    p.setBrush(Vertical(panel, QColor(0x22, 0x27, 0x2D), QColor(0x18, 0x1B, 0x1F)));
    p.setPen(QPen(QColor(0x4A, 0x54, 0x5F), 1));
    p.drawPath(Rounded(panel, 7));
    p.setPen(QPen(QColor(255, 255, 255, 22), 1));
    p.drawLine(QPointF(panel.left() + 6, panel.top() + 1), QPointF(panel.right() - 6, panel.top() + 1));

    // Green tab at the upper right behind LblOs: rounded on the left, running out over the
    // panel's right edge like a ribbon, with its fold below.
    const double tabTop = 165, tabBottom = 189, tabLeft = 510, tabRight = 586;
    // The tab coordinates are absolute window pixels. The fold is a dark triangle from x 582 to
    // the tab's right end, hanging 4 pixels below the tab. It is painted first so the tab covers
    // its top edge.
    QPainterPath fold;
    fold.moveTo(582, tabBottom);
    fold.lineTo(tabRight, tabBottom);
    fold.lineTo(582, tabBottom + 4);
    fold.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1C, 0x4E, 0x12));
    p.drawPath(fold);
    QPainterPath tab;
    tab.moveTo(tabRight, tabTop);
    tab.lineTo(tabLeft + 5, tabTop);
    // quadTo with the corner as its control point rounds the two left corners over 5 pixels. The
    // right end stays square where it runs out over the panel edge.
    tab.quadTo(tabLeft, tabTop, tabLeft, tabTop + 5);
    tab.lineTo(tabLeft, tabBottom - 5);
    tab.quadTo(tabLeft, tabBottom, tabLeft + 5, tabBottom);
    tab.lineTo(tabRight, tabBottom);
    tab.closeSubpath();
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawPath(tab.translated(0, 1.5));
    QLinearGradient green(QPointF(0, tabTop), QPointF(0, tabBottom));
    green.setColorAt(0, QColor(0x72, 0xC8, 0x4A));
    green.setColorAt(0.5, QColor(0x45, 0xA0, 0x2C));
    green.setColorAt(1, QColor(0x2E, 0x80, 0x1C));
    p.setBrush(green);
    p.drawPath(tab);
    p.setPen(QPen(QColor(255, 255, 255, 70), 1));
    p.drawLine(QPointF(tabLeft + 4, tabTop + 1.5), QPointF(tabRight, tabTop + 1.5));
    p.restore();

    // Heading with an orange marker, a rule, and two lines of description.
    p.fillRect(QRectF(232, 169, 3, 15), Vertical(QRectF(232, 169, 3, 15), QColor(0xFF, 0xB8, 0x40), QColor(0xE8, 0x70, 0x08)));
    Text(p, QRectF(240, 166, 260, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("合理化权限配置  杜绝黑客入侵"),
         Sans(15, true), QColor(0xFF, 0xFF, 0xFF), QColor(0, 0, 0, 160));
    // The rule fades from grey to clear between x 232 and 566. A dark line one pixel below gives
    // it an engraved look.
    QLinearGradient rule(QPointF(232, 0), QPointF(566, 0));
    rule.setColorAt(0, QColor(0x5A, 0x65, 0x72));
    rule.setColorAt(1, QColor(0x5A, 0x65, 0x72, 0));
    p.fillRect(QRectF(232, 196, 334, 1), rule);
    p.fillRect(QRectF(232, 197, 334, 1), QColor(0, 0, 0, 60));

    const QFont body = Sans(12);
    const QColor bodyColour(0xB8, 0xC3, 0xCE);
    Text(p, QRectF(240, 203, 330, 16), Qt::AlignLeft | Qt::AlignVCenter,
         QStringLiteral("按最小权限原则收紧系统文件、目录与服务的访问权限，"), body, bodyColour);
    Text(p, QRectF(240, 221, 330, 16), Qt::AlignLeft | Qt::AlignVCenter,
         QStringLiteral("关闭高危组件与端口，阻断木马提权与远程入侵的途径。"), body, bodyColour);

    // Caption and the light-green progress track.
    Text(p, QRectF(240, 245, 120, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("执行进度"), Sans(12, true),
         QColor(0xFF, 0xD2, 0x5A), QColor(0, 0, 0, 140));
    // The track uses the ImageJD rectangle and the same 8.5 radius as the bar DrawProgressStrip
    // paints over this ground, so the orange bar fits the track's outline.
    const QRectF track = QRectF(layout::ImageJD).adjusted(0.5, 0.5, -0.5, -0.5);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 30));
    p.drawPath(Rounded(track.translated(0, 1), 8.5));
    p.setBrush(Vertical(track, QColor(0xC6, 0xE6, 0xB4), QColor(0xE6, 0xF7, 0xDC)));
    p.setPen(QPen(QColor(0x6E, 0xA8, 0x56), 1));
    p.drawPath(Rounded(track, 8.5));
    p.setPen(QPen(QColor(0, 0, 0, 35), 1));
    p.drawLine(QPointF(track.left() + 7, track.top() + 1.5), QPointF(track.right() - 7, track.top() + 1.5));
    p.restore();
}

void DrawFooter(QPainter &p)
{
    const QRectF footer(0, layout::FooterTop, 600, layout::Window.height() - layout::FooterTop);
    p.fillRect(footer, Vertical(footer, QColor(0x1E, 0x22, 0x27), QColor(0x10, 0x12, 0x15)));
    p.fillRect(QRectF(0, layout::FooterTop, 600, 1), QColor(0x0A, 0x0B, 0x0D));
    p.fillRect(QRectF(0, layout::FooterTop + 1, 600, 1), QColor(0x4A, 0x53, 0x5D));

    // A sunken field for the status line.
    const QRectF field = QRectF(layout::StatusField).adjusted(0.5, 0.5, -0.5, -0.5);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 26));
    // A light lip one pixel lower is drawn first, then the dark face over it, the same sunken look
    // as the status box.
    p.drawPath(Rounded(field.translated(0, 1), 4));
    p.setBrush(QColor(0x0B, 0x0D, 0x0F));
    p.setPen(QPen(QColor(0x05, 0x06, 0x07), 1));
    p.drawPath(Rounded(field, 4));
    p.restore();
}

} // namespace

QImage DrawBackground()
{
    // RGB32 has no transparency, and filling it black first gives any unpainted pixel a defined
    // value.
    QImage image(layout::Window, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    Prepare(p);
    // The order matters: the band's shadow line, the panels and the badge are drawn onto the
    // ground, and the footer overwrites the ground's bottom part.
    DrawGround(p);
    DrawTitleBand(p);
    DrawStatusBox(p);
    DrawSidePanel(p);
    DrawBadge(p);
    DrawInfoPanel(p);
    DrawFooter(p);
    return image;
}
