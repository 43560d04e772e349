#include "Preview.h"

#include "ArtKit.h"
#include "Layout.h"

using namespace ArtKit;

namespace {

void Label(QPainter &p, const QPoint &at, const QString &text, const QFont &font, const QColor &colour)
{
    // Labels are placed by their top edge, as the window's labels are.
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QPoint(at.x(), at.y() + p.fontMetrics().ascent()), text);
}

} // namespace

QImage ComposePreview(const QMap<QString, QImage> &pictures)
{
    QImage canvas(layout::Window.width() + layout::About.width(), layout::Window.height(), QImage::Format_RGB32);
    canvas.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&canvas);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.drawImage(0, 0, pictures.value("background.bmp"));

    const QFont song = WindowFont();
    Label(p, layout::LblWxjb.topLeft(), QStringLiteral("威胁级别：普通状态  IP：192.168.100.200"), song, QColor(0xFF, 0xCC, 0x00));
    Label(p, layout::LblOs.topLeft(), QStringLiteral("WIN 2003"), TahomaFont(), Qt::white);
    p.save();
    p.setClipRect(layout::LblInfo);
    Label(p, layout::LblInfo.topLeft(), QStringLiteral("正在执行：系统危险服务优化……"), song, QColor(0xFF, 0xCC, 0x00));
    p.restore();

    // The strip at half its width, as at the half-way point of a run.
    p.drawImage(layout::ImageJD.topLeft(), pictures.value("progress.bmp"), QRect(0, 0, 161, 18));
    p.drawImage(layout::ImgHelp.topLeft(), pictures.value("help.bmp"));
    for (int i = 0; i < 6; ++i) {
        // The second button shows its pointer-over look, the fourth its done look (same picture).
        const bool hot = i == 1 || i == 3;
        p.drawImage(layout::ItemButtons[i], pictures.value(QStringLiteral("item%1_%2.bmp").arg(i + 1).arg(hot ? "hot" : "up")));
    }
    p.drawImage(layout::BtnClose.topLeft(), pictures.value("close_up.bmp"));
    p.drawImage(layout::BtnStop.topLeft(), pictures.value("stop_up.bmp"));

    p.drawImage(layout::Window.width(), 0, pictures.value("about.bmp"));
    Label(p, layout::LblVer + QPoint(layout::Window.width(), 0), QStringLiteral("2010.09.01"), song, Qt::white);
    return canvas;
}
