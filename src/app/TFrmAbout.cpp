/*
 * Builds the about box from one picture and a version label, fixes the window to the picture's
 * size once created, and hides it whenever it loses activation. The main window passes the version
 * through SetVersionText and places the box with ShowBeside. Handlers run through Guarded, so an
 * exception is shown rather than escaping.
 */
#include "TFrmAbout.h"

#include "ArtImage.h"
#include "HandlerGuard.h"
#include "TImage.h"
#include "layout/WindowLayout.h"
#include "widgets/SkinFont.h"
#include "widgets/TSkinLabel.h"

#include <QEvent>

using widgets::SkinFont;
using widgets::TSkinLabel;

namespace app {

TFrmAbout::TFrmAbout(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(QStringLiteral("FrmAbout"));
    resize(layout::AboutFormSize);

    img1 = new TImage(this);
    img1->setObjectName(QStringLiteral("img1"));
    img1->SetPicture(LoadArt(QStringLiteral("about")));
    img1->move(0, 0);

    lblVer = new TSkinLabel(this);
    lblVer->setObjectName(QStringLiteral("lblVer"));
    lblVer->setFont(SkinFont(QStringLiteral("宋体"), 12));
    lblVer->SetFontColor(Qt::white);
    lblVer->move(layout::LblVer);
    // Shown until SetVersionText replaces it.
    lblVer->SetCaption(QStringLiteral("2010.09.01"));

    Guarded([this] { FormCreate(); });
}

void TFrmAbout::SetVersionText(const QString& version) { lblVer->SetCaption(version); }

void TFrmAbout::ShowBeside(const QWidget& window)
{
    const QPoint origin = window.frameGeometry().topLeft();
    move(origin.x() + window.width(), origin.y());
    show();
    raise();
    activateWindow();
}

// Must run after SetPicture, because the window takes img1's size as it is then.
void TFrmAbout::FormCreate() { setFixedSize(img1->size()); }

void TFrmAbout::FormDeactivate()
{
    // Closing a box that is not the main window only hides it; it keeps its contents.
    hide();
}

void TFrmAbout::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only a loss of activation while the box is shown hides it, so clicking anywhere else closes
    // it.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        Guarded([this] { FormDeactivate(); });
}

} // namespace app
