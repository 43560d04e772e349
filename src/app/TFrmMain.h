#pragma once
// The tool's only working window: a borderless face made of one picture, with
// transparent labels and bitmap buttons laid over it.

#include "ArtImage.h"
#include "TMainEnvironment.h"
#include "config/Face.h"
#include "platform/SideTask.h"

#include <QPoint>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
namespace config {
class TConfig;
}
namespace console {
class TStdIORedirect;
}
namespace hardening {
class TItemRunner;
}
namespace update {
class TAntiFreeze;
class THttpClient;
class TUpdateCheck;
} // namespace update
namespace widgets {
class TBmpButton;
class TSkinButton;
class TSkinLabel;
class TSkinManager;
class TSkinMemo;
class TSkinMenu;
} // namespace widgets

namespace app {

class TImage;
class TFaceMove;
class TMenuAnchor;
class TFrmAbout;

class TFrmMain : public QWidget, public config::TFace {
    Q_OBJECT
public:
    explicit TFrmMain(TMainEnvironment environment = TMainEnvironment::System(), QWidget* parent = nullptr);
    ~TFrmMain() override;

    // Places the window centred on the desktop and shows it.
    void ShowCentred();
    // The about box is made the first time it is shown, not at start-up; one given here is
    // used instead of one of our own.
    void SetAboutBox(TFrmAbout* about) { FFrmAbout = about; }

    const std::string& ProgramDirectory() const { return FProgramDirectory; }
    const std::string& ScriptDirectory() const { return FScriptDirectory; }
    const std::vector<std::string>& UpdateBaseUrls() const { return FUpdateBaseUrls; }
    config::TConfig& Config() { return *FConfig; }

    // system.ini: read at start-up (one error box per list that does not parse), written
    // back at shut-down.
    void LoadConfig();
    void SaveConfig();

    // TFace
    QString StatusText() const override;
    void SetStatusText(const QString& text) override;
    void SetAddressText(const QString& text) override;
    void ShowProgressStrip() override;
    void SetProgressWidth(int width) override;
    void AppendLog(const std::string& line) override;
    void SwapItemBitmaps(int index) override;
    void SetVersionText(const std::string& version) override;
    void ClickCheckUpdate() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Controls, under their form names (each also its objectName, by which tests find it).
    TImage* Image1 = nullptr;
    widgets::TSkinLabel* LblWxjb = nullptr;
    widgets::TSkinLabel* LblOs = nullptr;
    widgets::TSkinLabel* LblInfo = nullptr;
    TImage* ImageJD = nullptr;
    TImage* imgHelp = nullptr;
    widgets::TBmpButton* BtnLeft1 = nullptr;
    widgets::TBmpButton* BtnLeft2 = nullptr;
    widgets::TBmpButton* BtnLeft3 = nullptr;
    widgets::TBmpButton* BtnLeft4 = nullptr;
    widgets::TBmpButton* BtnLeft5 = nullptr;
    widgets::TBmpButton* BtnLeft6 = nullptr;
    widgets::TBmpButton* BtnClose = nullptr;
    widgets::TBmpButton* BtnStop = nullptr;
    widgets::TSkinMemo* MmoLog = nullptr;
    widgets::TSkinButton* BtnChkUpdate = nullptr;
    widgets::TSkinButton* BtnTest = nullptr;

    // Components without a face.
    widgets::TSkinManager* sknmngr1 = nullptr;
    console::TStdIORedirect* DosCom1 = nullptr;
    std::unique_ptr<update::TAntiFreeze> antiFreeze1;
    std::unique_ptr<update::THttpClient> Http1;
    widgets::TSkinMenu* pm1 = nullptr;
    QAction* N5 = nullptr;
    QAction* N2 = nullptr;
    QAction* N3 = nullptr;
    QAction* N4 = nullptr;

    // Handlers, wired to their controls as the window is made.
    void FormCreate();
    void FormShow();
    void FormDestroy();
    std::vector<std::int32_t> KillProcessesByName(const std::vector<std::string>& names);
    void Image1MouseDown(Qt::MouseButton button, QPoint pos);
    void btnCloseClick();
    void btnStopClick();
    void BtnLeft1Click(widgets::TBmpButton* sender);
    void BtnChkUpdateClick();
    void BtnTestClick();
    void DosCom1OutputText(QObject* sender, const std::string& st);
    void DosCom1Terminate(QObject* sender);
    void imgHelpClick();
    void N5Click();
    void N2Click();
    void N3Click();
    void N4Click();
    void sknmngr1GetMenuExtraLineData(QString& caption);

    std::array<widgets::TBmpButton*, 6> ItemButtons() const;
    void CreateControls();
    void CreateMenu();
    widgets::TBmpButton* CreateItemButton(int tag, QPoint pos);

    // The consoles that the start-up walks of the process list ended by name.
    struct TLeftoverReport {
        bool Cmd = false;
        bool CsScript = false;
    };
    TLeftoverReport EndLeftovers();

    TMainEnvironment FEnvironment;
    platform::TSideTask<TLeftoverReport> FLeftovers; // started with the window, taken by FormCreate
    TFrmAbout* FFrmAbout = nullptr;
    std::unique_ptr<TFrmAbout> FOwnAbout; // made by AboutBox() when none was given
    std::optional<std::string> FVersionText; // for a box made after the version was set
    TFrmAbout* AboutBox();
    std::string FProgramDirectory;
    std::string FScriptDirectory;
    std::vector<std::string> FUpdateBaseUrls;
    std::unique_ptr<config::TConfig> FConfig;
    std::unique_ptr<hardening::TItemRunner> FItems;
    std::unique_ptr<update::TUpdateCheck> FUpdate;
    bool FShown = false;
    // The close button was used while a task ran; the loop ends when it has completed.
    bool FQuitPending = false;
    bool TaskRunning() const;
    void EndIfQuitPending();

    TFaceMove* FFaceMove = nullptr; // child object
    std::unique_ptr<TMenuAnchor> FMenuAnchor;
};

} // namespace app
