#include "TSkinMenu.h"

#include "SkinFont.h"
#include "TSkinStyle.h"

#include <QMouseEvent>
#include <QPainter>

TSkinMenu::TSkinMenu(TSkinManager* manager, QWidget* parent)
    : QMenu(parent)
    , FManager(manager)
    , FStyle(new TSkinStyle)
{
    // A child of the menu, so it outlives every use the menu makes of it.
    FStyle->setParent(this);
    setStyle(FStyle);
    setPalette(TSkinManager::SkinPalette());
    connect(this, &QMenu::aboutToShow, this, &TSkinMenu::PrepareForDisplay);
}

void TSkinMenu::PopupAt(const QPoint& screenPoint)
{
    // The menu is prepared (aboutToShow) before it takes its size, so a visible extra
    // line is counted in.
    popup(screenPoint);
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
    if (contentsMargins().left() != band)
        setContentsMargins(band, 0, 0, 0);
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
