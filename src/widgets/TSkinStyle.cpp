/*
 * A Fusion-based proxy style that gives every widget it polishes the skin palette and paints menus
 * itself: panel, frame, empty area and each item, using TSkinManager's colours. Any other element,
 * and any menu item whose option is not a menu-item option, falls through to Fusion. DrawMenuItem
 * and sizeFromContents share one geometry: a 24-pixel icon strip at the left, a TextGap on each
 * side of the text and 12 pixels kept at the right for the submenu arrow. The two must change
 * together, or text will be cut off or the arrow will overlap it.
 */
#include "TSkinStyle.h"

#include "TSkinManager.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace widgets {

// QProxyStyle takes ownership of the Fusion style passed to it.
TSkinStyle::TSkinStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

QPalette TSkinStyle::standardPalette() const
{
    return TSkinManager::SkinPalette();
}

void TSkinStyle::polish(QPalette& palette)
{
    // The whole palette handed in is replaced, so a palette set on the application does not
    // survive polishing by this style.
    palette = TSkinManager::SkinPalette();
}

int TSkinStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    // A one-pixel panel matches the one-pixel outline drawn for PE_FrameMenu. With zero margins
    // the items reach that outline, so the icon strips of consecutive items join into one band
    // down the menu.
    case PM_MenuPanelWidth:
        return 1;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void TSkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    switch (element) {
    case PE_PanelMenu:
        painter->fillRect(option->rect, TSkinManager::FaceColor);
        return;
    case PE_FrameMenu:
        painter->save();
        painter->setPen(TSkinManager::IconStripEnd);
        painter->setBrush(Qt::NoBrush);
        // A 1-pixel pen's drawRect covers width+1 by height+1 pixels; shrinking the rect by one
        // keeps the outline inside option->rect.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void TSkinStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    switch (element) {
    case CE_MenuItem:
        // The cast yields null for an option of another type; control then breaks out to Fusion
        // below.
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            DrawMenuItem(*item, painter, widget);
            return;
        }
        break;
    case CE_MenuEmptyArea:
        painter->fillRect(option->rect, TSkinManager::FaceColor);
        return;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void TSkinStyle::DrawMenuItem(const QStyleOptionMenuItem& item, QPainter* painter, const QWidget* widget) const
{
    const QRect r = item.rect;
    painter->save();
    // Order matters: face, then strip, then the hot background over both (it covers the strip
    // too), then icon or tick, text and arrow on top.
    painter->fillRect(r, TSkinManager::FaceColor);

    const QRect strip(r.left(), r.top(), IconStripWidth, r.height());
    QLinearGradient shade(strip.topLeft(), strip.topRight());
    shade.setColorAt(0, TSkinManager::IconStripStart);
    shade.setColorAt(1, TSkinManager::IconStripEnd);
    painter->fillRect(strip, shade);

    if (item.menuItemType == QStyleOptionMenuItem::Separator) {
        // Separators are 6 pixels high (sizeFromContents), so the pair of lines sits at the
        // middle. A dark line with a light one under it gives an etched look, running from TextGap
        // past the strip to 2 pixels short of the right edge.
        const int y = r.center().y();
        const int x = strip.right() + TextGap;
        painter->setPen(TSkinManager::MenuHotBackground);
        painter->drawLine(x, y, r.right() - 2, y);
        painter->setPen(TSkinManager::IconStripEnd);
        painter->drawLine(x, y + 1, r.right() - 2, y + 1);
        painter->restore();
        return;
    }

    const bool enabled = item.state & State_Enabled;
    // A disabled item is never drawn hot, even when it is the selected one.
    const bool hot = enabled && (item.state & State_Selected);
    if (hot)
        painter->fillRect(r, TSkinManager::MenuHotBackground);
    const QColor textColor = hot ? TSkinManager::MenuHotText
                                 : enabled ? TSkinManager::TextColor
                                           : TSkinManager::DisabledTextColor;

    if (!item.icon.isNull()) {
        // PM_SmallIconSize is not overridden here, so Fusion's size is used; the icon is centred
        // in the strip and greyed for disabled items.
        const int size = pixelMetric(PM_SmallIconSize, &item, widget);
        const QPixmap icon = item.icon.pixmap(size, enabled ? QIcon::Normal : QIcon::Disabled);
        QRect place(0, 0, size, size);
        place.moveCenter(strip.center());
        painter->drawPixmap(place, icon);
    } else if (item.checkType != QStyleOptionMenuItem::NotCheckable && item.checked) {
        painter->setPen(QPen(textColor, 2));
        const QPoint c = strip.center();
        painter->drawPolyline(QPolygon({c + QPoint(-4, 0), c + QPoint(-1, 3), c + QPoint(4, -3)}));
    }

    painter->setPen(textColor);
    painter->setFont(item.font);
    // For an item 200 wide at x=0 the strip ends at 23, so text starts at 30 and is 200-24-12-12 =
    // 152 wide, ending 18 pixels before the edge and clear of the arrow.
    const QRect textRect(strip.right() + 1 + TextGap, r.top(), r.width() - IconStripWidth - 2 * TextGap - 12,
                         r.height());
    QString text = item.text;
    // The part after a tab is the shortcut, right-aligned in the same rect; only the part before
    // it is drawn left-aligned, with & shown as a mnemonic underline.
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    const int flags = Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
    if (tab >= 0) {
        painter->drawText(textRect, flags | Qt::AlignRight, text.mid(tab + 1));
        text.truncate(tab);
    }
    painter->drawText(textRect, flags | Qt::AlignLeft, text);

    if (item.menuItemType == QStyleOptionMenuItem::SubMenu) {
        QStyleOption arrow(item);
        // The arrow takes 10 pixels ending 2 before the right edge; both text roles are recoloured
        // so that Fusion draws it in the item's current text colour.
        arrow.rect = QRect(r.right() - 12, r.top(), 10, r.height());
        arrow.palette.setColor(QPalette::ButtonText, textColor);
        arrow.palette.setColor(QPalette::WindowText, textColor);
        QProxyStyle::drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
    }
    painter->restore();
}

QSize TSkinStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                   const QWidget* widget) const
{
    if (type != CT_MenuItem)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (!item)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    if (item->menuItemType == QStyleOptionMenuItem::Separator)
        return {size.width(), 6};
    const QFontMetrics metrics(item->font);
    QString text = item->text;
    // The '&' markers are removed before measuring because they are drawn as underlines, not as
    // characters. A tab adds two more gaps so that the shortcut does not run into the label.
    int width = IconStripWidth + TextGap + metrics.horizontalAdvance(text.remove(QLatin1Char('&')))
                + TextGap + 12;
    if (item->text.contains(QLatin1Char('\t')))
        width += 2 * TextGap;
    // This width is never narrower than the size Qt passes in plus the strip, gaps and arrow
    // space. Height is font height plus 8 with a floor of 22: a 14-pixel font gives 22, a 16-pixel
    // font 24.
    return {std::max(width, size.width() + IconStripWidth + 2 * TextGap + 12),
            std::max(metrics.height() + 8, 22)};
}

} // namespace widgets
