#pragma once
// A pop-up menu in the skin: drawn by TSkinStyle whether or not the application carries
// the skin, items chosen with the left mouse button only, opened with its top-left
// corner at a screen point. Each time it is about to be shown it asks its skin manager
// for the extra line (TSkinManager::OnGetMenuExtraLineData); the band is drawn, and takes
// width, only where the manager's menu support has the extra line on.

#include "TSkinManager.h"

#include <QMenu>
#include <QPointer>

namespace widgets {

class TSkinStyle;

class TSkinMenu : public QMenu {
    Q_OBJECT
public:
    explicit TSkinMenu(TSkinManager* manager, QWidget* parent = nullptr);

    // Opens the menu with its top-left corner at the screen point (the platform may move
    // a menu that would not fit on the screen).
    void PopupAt(const QPoint& screenPoint);

    // The extra line as last prepared, and whether it is being drawn.
    const TSkinManager::TExtraLine& ExtraLine() const { return FExtraLine; }
    bool ExtraLineShown() const { return FExtraLineShown; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PrepareForDisplay();

    QPointer<TSkinManager> FManager;
    TSkinStyle* FStyle = nullptr;
    TSkinManager::TExtraLine FExtraLine;
    bool FExtraLineShown = false;
    bool FPrepared = false; // PopupAt has prepared the showing under way
};

} // namespace widgets
