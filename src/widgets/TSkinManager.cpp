/*
 * Holds the skin's fixed colours and builds one palette from them for all three colour groups.
 * While Active is set, Apply installs a new TSkinStyle and that palette for the whole application
 * and for tooltips. Pop-up menus are created bound to this manager. Each menu's extra-line data
 * starts as the MENUEXTRALINE section with an empty caption and DrawCaption true, before the
 * optional handler may change it.
 */
#include "TSkinManager.h"

#include "TSkinMenu.h"
#include "TSkinStyle.h"

#include <QApplication>
#include <QToolTip>

namespace widgets {

const QColor TSkinManager::FaceColor(0x3B, 0x3B, 0x3B);
const QColor TSkinManager::TextColor(0xC0, 0xC0, 0xC0);
const QColor TSkinManager::DisabledTextColor(0x80, 0x80, 0x80);
const QColor TSkinManager::MenuHotBackground(0x29, 0x29, 0x29);
const QColor TSkinManager::MenuHotText(0xFF, 0xFF, 0xFF);
const QColor TSkinManager::IconStripStart(0x3B, 0x3B, 0x3B);
const QColor TSkinManager::IconStripEnd(0x52, 0x52, 0x52);

QPalette TSkinManager::SkinPalette()
{
    QPalette p;
    // Every group gets the same colours except the three text roles, which take the disabled grey
    // in the Disabled group; tooltip text keeps the normal text colour throughout.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor text = group == QPalette::Disabled ? DisabledTextColor : TextColor;
        p.setColor(group, QPalette::Window, FaceColor);
        p.setColor(group, QPalette::Button, FaceColor);
        p.setColor(group, QPalette::ToolTipBase, FaceColor);
        p.setColor(group, QPalette::Base, QColor(0x2E, 0x2E, 0x2E));
        p.setColor(group, QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::ToolTipText, TextColor);
        p.setColor(group, QPalette::PlaceholderText, DisabledTextColor);
        p.setColor(group, QPalette::BrightText, Qt::white);
        // Highlight and Dark reuse the menu hot-item background, and Light reuses the icon strip's
        // inner edge.
        p.setColor(group, QPalette::Highlight, MenuHotBackground);
        p.setColor(group, QPalette::HighlightedText, MenuHotText);
        p.setColor(group, QPalette::Light, IconStripEnd);
        p.setColor(group, QPalette::Midlight, QColor(0x47, 0x47, 0x47));
        p.setColor(group, QPalette::Mid, QColor(0x33, 0x33, 0x33));
        p.setColor(group, QPalette::Dark, MenuHotBackground);
        p.setColor(group, QPalette::Shadow, QColor(0x1E, 0x1E, 0x1E));
        p.setColor(group, QPalette::Link, QColor(0xFF, 0xCC, 0x00));
    }
    return p;
}

TSkinManager::TSkinManager(QObject* parent)
    : QObject(parent)
{
}

void TSkinManager::Apply(QApplication& application)
{
    // With Active off, the application keeps its current style and palettes untouched.
    if (!Active)
        return;
    application.setStyle(new TSkinStyle); // the application owns its style
    application.setPalette(SkinPalette());
    // Tooltips keep a palette of their own, so it is set separately here.
    QToolTip::setPalette(SkinPalette());
}

TSkinMenu* TSkinManager::CreatePopupMenu(QWidget* parent)
{
    return new TSkinMenu(this, parent);
}

TSkinManager::TExtraLine TSkinManager::PrepareMenuExtraLine(QMenu& menu) const
{
    TExtraLine line;
    line.SkinSection = QStringLiteral("MENUEXTRALINE");
    // An unset handler leaves the defaults above as the result.
    if (OnGetMenuExtraLineData)
        OnGetMenuExtraLineData(menu, line.SkinSection, line.Caption, line.DrawCaption);
    return line;
}

} // namespace widgets
