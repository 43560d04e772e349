// The program: builds the main window (the about box is made when it is first shown), loads
// the configuration, runs the message loop, then saves the configuration and takes the
// windows down.

#include "TFrmMain.h"
#include "platform/Files.h"
#include "widgets/SkinFont.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // Everything the tool does writes where only root may: the scripts into the system
    // directory, the configuration beside an installed executable. Without root it would get
    // as far as error boxes about the system directory; say so in one line instead, before
    // anything is shown.
    if (!platform::RunsAsAdministrator()) {
        std::fputs("xiuheng: 需要 root 权限 / must be run as root: start it from the application menu "
                   "or with: pkexec xiuheng\n",
                   stderr);
        return 1;
    }

    widgets::StartFontSetUp();
    QApplication application(argc, argv);
    // The windows are taken down in our own order after the loop has ended.
    QApplication::setQuitOnLastWindowClosed(false);

    auto* FrmMain = new app::TFrmMain();
    FrmMain->LoadConfig();

    FrmMain->ShowCentred();
    const int result = QApplication::exec();

    FrmMain->SaveConfig();
    delete FrmMain; // the about box, when it was shown, goes first
    return result;
}
