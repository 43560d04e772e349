#include "TSkinMenu.h"

#include "SkinFont.h"
#include "TSkinStyle.h"

#include <QMouseEvent>
#include <QPainter>

namespace widgets {

TSkinMenu::TSkinMenu(TSkinManager* manager, QWidget* parent)
    : QMenu(parent)
    , FManager(manager)
    , FStyle(new TSkinStyle)
{
    // A child of the menu, so it outlives every use the menu makes of it.
    FStyle->setParent(this);
    setStyle(FStyle);
    setPalette(TSkinManager::SkinPalette());
    connect(this, &QMenu::aboutToShow, this, [this] {
        if (!FPrepared)
            PrepareForDisplay();
    });
}

void TSkinMenu::PopupAt(const QPoint& screenPoint)
{
    // The menu takes its size before it announces aboutToShow, so it is prepared first
    // here, and a visible extra line is counted in its width.
    PrepareForDisplay();
    FPrepared = true;
    popup(screenPoint);
    FPrepared = false;
}

void TSkinMenu::PrepareForDisplay()
{
    if (!FManager) {
        FExtraLine = {};
        FExtraLineShown = false;
    } else {
        FExtraLine = FManager->PrepareMenuExtraLine(*this);
        FExtraLineShown = FManager->MenuSupport.ExtraLineVisible;
    }
    const int band = FExtraLineShown && FManager ? FManager->MenuSupport.ExtraLineWidth : 0;
    if (contentsMargins().left() != band) {
        setContentsMargins(band, 0, 0, 0);
        // QMenu keeps its item layout across a change of margins; a font change is what
        // makes it lay its items out again, so announce one.
        QEvent relayout(QEvent::FontChange);
        QMenu::changeEvent(&relayout);
    }
}

void TSkinMenu::paintEvent(QPaintEvent* event)
{
    QMenu::paintEvent(event);
    if (!FExtraLineShown || !FManager)
        return;
    const TMenuSupport& support = FManager->MenuSupport;
    const QRect band(1, 1, support.ExtraLineWidth, height() - 2);
    QPainter painter(this);
    painter.fillRect(band, TSkinManager::MenuHotBackground);
    if (!FExtraLine.DrawCaption || FExtraLine.Caption.isEmpty())
        return;
    // The caption reads upwards along the band.
    painter.setPen(support.ExtraLineFontColor);
    painter.setFont(SkinFont(support.ExtraLineFontName, support.ExtraLineFontHeight));
    painter.translate(band.left(), band.bottom());
    painter.rotate(-90);
    painter.drawText(QRect(4, 0, band.height() - 8, band.width()), Qt::AlignLeft | Qt::AlignVCenter,
                     FExtraLine.Caption);
}

void TSkinMenu::mouseReleaseEvent(QMouseEvent* event)
{
    // Items are chosen with the left button only.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QMenu::mouseReleaseEvent(event);
}

} // namespace widgets
