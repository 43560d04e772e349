// The program: builds its two windows, loads the configuration, runs the message loop,
// then saves the configuration and takes the windows down in reverse order.

#include "TFrmAbout.h"
#include "TFrmMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // The windows are taken down in our own order after the loop has ended.
    QApplication::setQuitOnLastWindowClosed(false);

    auto* FrmMain = new TFrmMain();
    // A window of its own, but one that belongs to the main window (no task bar entry).
    auto* FrmAbout = new TFrmAbout(FrmMain);
    FrmMain->SetAboutBox(FrmAbout);
    FrmMain->LoadConfig();

    FrmMain->ShowCentred();
    const int result = QApplication::exec();

    FrmMain->SaveConfig();
    FrmMain->SetAboutBox(nullptr);
    delete FrmAbout;
    delete FrmMain;
    return result;
}
