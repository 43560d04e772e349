#pragma once
// The application's skin: one built-in dark skin, "Cold (内置)", for the standard
// windows, dialogs, message boxes, menus and tooltips. The settings below are kept as
// the skin manager holds them; what they look like on screen is the skin's palette and
// TSkinStyle's menu drawing.

#include <QColor>
#include <QMenu>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <functional>

class QApplication;

namespace widgets {

class TSkinMenu;

// Which windows the skin draws: standard forms and standard dialogs; the rule that would
// also skin controls outside the standard set is off.
struct TSkinRules {
    bool StandardForms = true;
    bool StandardDialogs = true;
    bool OtherControls = false;
};

// Menu support. The extra line is a band down the side of a pop-up menu with a caption
// written along it; it is off, so menus take no width for it and draw nothing there.
struct TMenuSupport {
    QString IconStripSection = QStringLiteral("ICOLINE");
    int ExtraLineWidth = 20;
    QString ExtraLineFontName = QStringLiteral("MS Sans Serif");
    int ExtraLineFontHeight = -11;
    QColor ExtraLineFontColor = QColor(0xC0, 0xC0, 0xC0); // the skin's window-text colour
    bool ExtraLineVisible = false;
};

class TSkinManager : public QObject {
    Q_OBJECT
public:
    // The skin's colours.
    static const QColor FaceColor;         // window and dialog faces, menu ground: #3B3B3B
    static const QColor TextColor;         // silver text: #C0C0C0
    static const QColor DisabledTextColor; // #808080
    static const QColor MenuHotBackground; // the menu item under the pointer: #292929
    static const QColor MenuHotText;       // its text: white
    static const QColor IconStripStart;    // icon strip, outer edge: #3B3B3B
    static const QColor IconStripEnd;      // icon strip, inner edge: #525252

    static QPalette SkinPalette();

    // Asked when a skinned pop-up menu is prepared for display. The menu and the extra
    // line's skin section, caption and caption flag are offered; whatever the handler
    // leaves in them is used.
    using TGetMenuExtraLineData =
        std::function<void(QMenu& menu, QString& skinSection, QString& caption, bool& drawCaption)>;

    explicit TSkinManager(QObject* parent = nullptr);

    QStringList BuiltInSkins{QStringLiteral("Cold (内置)")};
    QString SkinName = QStringLiteral("Cold (内置)");
    QString SkinVersion = QStringLiteral("5.2");
    QString SkinDirectory = QStringLiteral("c:\\Skins"); // kept as set; never read from
    TSkinRules SkinningRules;
    bool Active = true;
    TMenuSupport MenuSupport;
    TGetMenuExtraLineData OnGetMenuExtraLineData;

    // Puts the skin on the application's standard windows, dialogs, menus and tooltips.
    // Does nothing while Active is off.
    void Apply(QApplication& application);

    // A skinned pop-up menu owned by parent (see TSkinMenu).
    TSkinMenu* CreatePopupMenu(QWidget* parent);

    // Runs OnGetMenuExtraLineData for a menu about to be shown and returns the caption the
    // extra line would carry.
    struct TExtraLine {
        QString SkinSection;
        QString Caption;
        bool DrawCaption = true;
    };
    TExtraLine PrepareMenuExtraLine(QMenu& menu) const;
};

} // namespace widgets
