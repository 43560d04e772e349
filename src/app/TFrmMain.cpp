#include "TFrmMain.h"

#include "ArtImage.h"
#include "HandlerGuard.h"
#include "TFaceMove.h"
#include "TFrmAbout.h"
#include "TImage.h"
#include "TMenuAnchor.h"
#include "console/TStdIORedirect.h"
#include "config/ScriptDeployment.h"
#include "config/TConfig.h"
#include "hardening/TItemRunner.h"
#include "layout/WindowLayout.h"
#include "update/TAntiFreeze.h"
#include "update/THttpClient.h"
#include "update/TUpdateCheck.h"
#include "widgets/CodePageText.h"
#include "widgets/TPaintPacer.h"
#include "widgets/TSkinMenu.h"
#include "widgets/SkinFont.h"
#include "widgets/TBmpButton.h"
#include "widgets/TButtonBitmaps.h"
#include "widgets/TSkinButton.h"
#include "widgets/TSkinLabel.h"
#include "widgets/TSkinManager.h"
#include "widgets/TSkinMemo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QUrl>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <system_error>

using config::DeployAtStartUp;
using config::RemoveScripts;
using config::TConfig;
using config::TRunState;
using hardening::TItemRunner;
using update::TAntiFreeze;
using update::THttpClient;
using update::TUpdateCheck;
using widgets::SkinFont;
using widgets::TBmpButton;
using widgets::TButtonBitmaps;
using widgets::TPaintPacer;
using widgets::TSkinButton;
using widgets::TSkinLabel;
using widgets::TSkinManager;
using widgets::TSkinMemo;
using widgets::TSkinMenu;

namespace app {

namespace {

const QColor kLabelYellow(0xFF, 0xCC, 0x00);
const QString kSongTi = QStringLiteral("宋体");

} // namespace

TFrmMain::TFrmMain(TMainEnvironment environment, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), FEnvironment(std::move(environment))
{
    // The walks of the process list (milliseconds on a server with many processes) run
    // beside the window's set-up, and are taken where FormCreate has always ended the
    // leftovers, so what it logs and does afterwards keeps its order; FormCreate does them
    // itself if the thread has not yet begun them.
    FLeftovers = platform::TSideTask<TLeftoverReport>([this] { return EndLeftovers(); });
    setObjectName(QStringLiteral("FrmMain"));
    sknmngr1 = new TSkinManager(this);
    sknmngr1->setObjectName(QStringLiteral("sknmngr1"));
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        sknmngr1->Apply(*application);
    DosCom1 = new console::TStdIORedirect(this);
    DosCom1->setObjectName(QStringLiteral("DosCom1"));
    DosCom1->OnOutputText = [this](QObject* sender, const std::string& st) { DosCom1OutputText(sender, st); };
    DosCom1->OnTerminate = [this](QObject* sender) { DosCom1Terminate(sender); };
    DosCom1->KeepLines = false; // every line is kept in the log; one copy is enough
    antiFreeze1 = std::make_unique<TAntiFreeze>();
    Http1 = std::make_unique<THttpClient>(antiFreeze1.get());
    // A batch's lines change the status line and the strip thousands of times a second;
    // the window paints what they show once per screen refresh.
    new TPaintPacer(this);
    setWindowTitle(QStringLiteral("岫衡服务器安全加固"));
    setFont(SkinFont(kSongTi, 12));
    // The size kept in the form; the artwork replaces it while the window is created.
    resize(layout::MainFormSize);
    CreateControls();
    Guarded([this] { FormCreate(); });
}

TFrmMain::~TFrmMain()
{
    Guarded([this] { FormDestroy(); });
}

void TFrmMain::CreateControls()
{
    // Pictures and labels in stacking order from the bottom; the buttons lie above them all.
    Image1 = new TImage(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->SetPicture(LoadArt(QStringLiteral("background")));
    Image1->move(0, 0);
    FFaceMove = new TFaceMove(this, Image1);
    connect(Image1, &TImage::MouseDown, this, [this](Qt::MouseButton button, QPoint pos) {
        Guarded([this, button, pos] { Image1MouseDown(button, pos); });
    });

    LblWxjb = new TSkinLabel(this);
    LblWxjb->setObjectName(QStringLiteral("LblWxjb"));
    LblWxjb->setFont(SkinFont(kSongTi, 12));
    LblWxjb->SetFontColor(kLabelYellow);
    LblWxjb->move(layout::LblWxjb.topLeft());
    LblWxjb->SetCaption(QStringLiteral("威胁级别：普通状态  当前IP：127.0.0.1"));

    LblOs = new TSkinLabel(this);
    LblOs->setObjectName(QStringLiteral("LblOs"));
    LblOs->setFont(SkinFont(QStringLiteral("Tahoma"), 12));
    LblOs->SetFontColor(Qt::white);
    LblOs->move(layout::LblOs.topLeft());
    LblOs->SetCaption(QStringLiteral("WIN 2003"));

    LblInfo = new TSkinLabel(this);
    LblInfo->setObjectName(QStringLiteral("LblInfo"));
    LblInfo->SetAutoSize(false);
    LblInfo->setFont(SkinFont(kSongTi, 12));
    LblInfo->SetFontColor(kLabelYellow);
    LblInfo->setGeometry(layout::LblInfo);
    LblInfo->SetCaption(QStringLiteral("状态栏"));

    ImageJD = new TImage(this);
    ImageJD->setObjectName(QStringLiteral("ImageJD"));
    ImageJD->SetAutoSize(false);
    ImageJD->SetPicture(LoadArt(QStringLiteral("progress")));
    ImageJD->setGeometry(layout::ImageJD);
    ImageJD->hide();

    imgHelp = new TImage(this);
    imgHelp->setObjectName(QStringLiteral("imgHelp"));
    imgHelp->SetPicture(LoadArt(QStringLiteral("help")));
    imgHelp->move(layout::ImgHelp.topLeft());
    imgHelp->setCursor(Qt::PointingHandCursor);

    // Hidden controls: they exist for their contents or their click handlers.
    MmoLog = new TSkinMemo(this);
    MmoLog->setObjectName(QStringLiteral("MmoLog"));
    MmoLog->setGeometry(layout::MmoLog);
    MmoLog->setFocusPolicy(Qt::NoFocus);
    MmoLog->hide();

    BtnChkUpdate = new TSkinButton(this);
    BtnChkUpdate->setObjectName(QStringLiteral("BtnChkUpdate"));
    BtnChkUpdate->setText(QStringLiteral("检测更新"));
    BtnChkUpdate->setGeometry(layout::BtnChkUpdate);
    BtnChkUpdate->setFocusPolicy(Qt::NoFocus);
    BtnChkUpdate->hide();
    connect(BtnChkUpdate, &TSkinButton::clicked, this, [this] {
        Guarded([this] { BtnChkUpdateClick(); });
        EndIfQuitPending();
    });

    BtnTest = new TSkinButton(this);
    BtnTest->setObjectName(QStringLiteral("BtnTest"));
    BtnTest->setText(QStringLiteral("测试"));
    BtnTest->setGeometry(layout::BtnTest);
    BtnTest->setFocusPolicy(Qt::NoFocus);
    BtnTest->hide();
    connect(BtnTest, &TSkinButton::clicked, this, [this] { Guarded([this] { BtnTestClick(); }); });

    // The bitmap buttons, in tab order.
    BtnLeft1 = CreateItemButton(0, layout::ItemButtons[0]);
    BtnLeft2 = CreateItemButton(1, layout::ItemButtons[1]);
    BtnLeft3 = CreateItemButton(2, layout::ItemButtons[2]);
    BtnLeft4 = CreateItemButton(3, layout::ItemButtons[3]);
    BtnLeft5 = CreateItemButton(4, layout::ItemButtons[4]);
    BtnLeft6 = CreateItemButton(5, layout::ItemButtons[5]);

    BtnClose = new TBmpButton(this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->Bitmaps().SetUp(LoadArt(QStringLiteral("close_up")));
    BtnClose->Bitmaps().SetHot(LoadArt(QStringLiteral("close_hot")));
    BtnClose->Bitmaps().SetDown(LoadArt(QStringLiteral("close_down")));
    BtnClose->move(layout::BtnClose.topLeft());
    BtnClose->setToolTip(QStringLiteral("退出系统"));
    BtnClose->setCursor(Qt::PointingHandCursor);
    connect(BtnClose, &TBmpButton::Click, this, [this] { Guarded([this] { btnCloseClick(); }); });

    BtnStop = new TBmpButton(this);
    BtnStop->setObjectName(QStringLiteral("BtnStop"));
    BtnStop->Bitmaps().SetUp(LoadArt(QStringLiteral("stop_up")));
    BtnStop->Bitmaps().SetHot(LoadArt(QStringLiteral("stop_hot")));
    BtnStop->Bitmaps().SetDown(LoadArt(QStringLiteral("stop_down")));
    BtnStop->move(layout::BtnStop.topLeft());
    BtnStop->setToolTip(QStringLiteral("中断操作"));
    BtnStop->setCursor(Qt::PointingHandCursor);
    connect(BtnStop, &TBmpButton::Click, this, [this] { Guarded([this] { btnStopClick(); }); });
    connect(imgHelp, &TImage::Click, this, [this] { Guarded([this] { imgHelpClick(); }); });
    CreateMenu();

    // The hidden controls never take the focus, so Tab cycles the item buttons, close, stop.
    QWidget* order[] = {BtnLeft1, BtnLeft2, BtnLeft3, BtnLeft4, BtnLeft5, BtnLeft6, BtnClose, BtnStop};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

void TFrmMain::CreateMenu()
{
    sknmngr1->OnGetMenuExtraLineData = [this](QMenu&, QString&, QString& caption, bool&) {
        Guarded([this, &caption] { sknmngr1GetMenuExtraLineData(caption); });
    };
    pm1 = sknmngr1->CreatePopupMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    FMenuAnchor = std::make_unique<TMenuAnchor>(*this, *imgHelp, *pm1);
    auto add = [this](const char* name, const QString& caption, void (TFrmMain::*handler)()) {
        QAction* item = pm1->addAction(caption);
        item->setObjectName(QLatin1String(name));
        connect(item, &QAction::triggered, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
        return item;
    };
    N5 = add("N5", QStringLiteral("帮助"), &TFrmMain::N5Click);
    N2 = add("N2", QStringLiteral("获取支持"), &TFrmMain::N2Click);
    N3 = add("N3", QStringLiteral("关于"), &TFrmMain::N3Click);
    N4 = add("N4", QStringLiteral("检测更新"), &TFrmMain::N4Click);
}

TBmpButton* TFrmMain::CreateItemButton(int tag, QPoint pos)
{
    auto* button = new TBmpButton(this);
    const QString number = QString::number(tag + 1);
    button->setObjectName(QStringLiteral("BtnLeft") + number);
    button->SetTag(tag);
    button->Bitmaps().SetUp(LoadArt(QStringLiteral("item") + number + QStringLiteral("_up")));
    button->Bitmaps().SetHot(LoadArt(QStringLiteral("item") + number + QStringLiteral("_hot")));
    button->move(pos);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &TBmpButton::Click, this, [this, button] {
        Guarded([this, button] { BtnLeft1Click(button); });
        EndIfQuitPending();
    });
    return button;
}

std::array<TBmpButton*, 6> TFrmMain::ItemButtons() const
{
    return {BtnLeft1, BtnLeft2, BtnLeft3, BtnLeft4, BtnLeft5, BtnLeft6};
}

void TFrmMain::FormCreate()
{
    // Qt paints every widget through a back buffer already; nothing to switch on.

    // Leftover consoles of an earlier run; whatever goes wrong here is not worth a word.
    // The names are those of the consoles the batch was once run in; what is really left of
    // a batch here is found by the mark every process of our runs carries.
    try {
        const TLeftoverReport ended = FLeftovers.Get();
        if (ended.Cmd)
            AppendLog("杀掉cmd进程成功");
        if (ended.CsScript)
            AppendLog("杀掉csscript进程成功");
    } catch (...) {
    }

    // The run state must exist whatever start-up meets, so the directory's failure is shown
    // here and creation carries on.
    Guarded([this] { FProgramDirectory = FEnvironment.ProgramDirectory(); });
    FConfig = std::make_unique<TConfig>(FProgramDirectory, this);

    // A failure to learn the system directory or the address is shown, and start-up goes on:
    // the window must still take its size and the update address list must exist.
    Guarded([this] {
        const std::string system = FEnvironment.SystemDirectory();
        if (system.empty())
            throw platform::Exception(platform::SysErrorMessage(platform::GetLastError()));
        FScriptDirectory = system + "/";
    });

    const std::vector<std::string> addresses = FEnvironment.LocalAddresses();
    SetAddressText(QStringLiteral("威胁级别：普通状态  IP：") +
                   (addresses.empty() ? QString() : QString::fromStdString(addresses.front())));

    // A fixed-size window, entirely covered by its picture.
    setFixedSize(Image1->size());

    FUpdateBaseUrls = {std::string("http://") + XH_UPDATE_HOST + "/zelmoc_/zelmoc_safety_try/"};

    FItems = std::make_unique<TItemRunner>(*this, *FConfig, *DosCom1, FProgramDirectory, FScriptDirectory,
                                           [this] { return FUpdate && FUpdate->Busy(); });
    FUpdate = std::make_unique<TUpdateCheck>(*this, *FConfig, *Http1, FUpdateBaseUrls, FProgramDirectory,
                                             FScriptDirectory, XH_UPDATE_PUBKEY);

    DeployAtStartUp(*this, FProgramDirectory, FScriptDirectory);
}

TFrmMain::TLeftoverReport TFrmMain::EndLeftovers()
{
    TLeftoverReport ended;
    const std::vector<std::int32_t> results = KillProcessesByName({"cmd.exe", "csscript.exe"});
    ended.Cmd = results.at(0) > 0;
    ended.CsScript = results.at(1) > 0;
    if (FEnvironment.EndLeftoverRuns)
        FEnvironment.EndLeftoverRuns();
    return ended;
}

std::vector<std::int32_t> TFrmMain::KillProcessesByName(const std::vector<std::string>& names)
{
    if (!FEnvironment.KillProcessesByName)
        return std::vector<std::int32_t>(names.size(), 0);
    std::vector<std::int32_t> results = FEnvironment.KillProcessesByName(names);
    results.resize(names.size(), 0);
    return results;
}

void TFrmMain::FormShow()
{
    // Items recorded as done take their finished look.
    for (int item = 1; item <= TRunState::ItemCount; ++item) {
        if (FConfig->RunState().ItemDoneFlags[item - 1] > 0) {
            auto* button = findChild<TBmpButton*>(QStringLiteral("BtnLeft") + QString::number(item));
            SwapItemBitmaps(button->Tag());
        }
    }
}

void TFrmMain::FormDestroy()
{
    if (!FScriptDirectory.empty())
        RemoveScripts(FScriptDirectory);
}

void TFrmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!FShown) {
        FShown = true;
        Guarded([this] { FormShow(); });
    }
}

void TFrmMain::LoadConfig()
{
    FConfig->LoadConfig([](const platform::Exception& error) { ShowHandlerError(error); });
}

void TFrmMain::SaveConfig()
{
    Guarded([this] { FConfig->SaveConfig(); });
}

void TFrmMain::ShowCentred()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        move(desktop.x() + (desktop.width() - width()) / 2, desktop.y() + (desktop.height() - height()) / 2);
    }
    show();
}

QString TFrmMain::StatusText() const { return LblInfo->Caption(); }

void TFrmMain::SetStatusText(const QString& text) { LblInfo->SetCaption(text); }

void TFrmMain::SetAddressText(const QString& text) { LblWxjb->SetCaption(text); }

void TFrmMain::ShowProgressStrip() { ImageJD->show(); }

void TFrmMain::SetProgressWidth(int width) { ImageJD->resize(width, ImageJD->height()); }

void TFrmMain::AppendLog(const std::string& line) { MmoLog->AppendLine(line); }

void TFrmMain::SwapItemBitmaps(int index)
{
    TButtonBitmaps& bitmaps = ItemButtons().at(std::size_t(index))->Bitmaps();
    QImage temporary = bitmaps.Hot();
    bitmaps.SetHot(bitmaps.Up());
    bitmaps.SetUp(temporary);
}

void TFrmMain::SetVersionText(const std::string& version)
{
    FVersionText = version;
    if (FFrmAbout)
        FFrmAbout->SetVersionText(widgets::FromCodePage(version));
}

TFrmAbout* TFrmMain::AboutBox()
{
    // Most runs never open the box: its picture and label are made when it is first shown.
    if (!FFrmAbout) {
        FOwnAbout = std::make_unique<TFrmAbout>(this);
        FFrmAbout = FOwnAbout.get();
        if (FVersionText)
            FFrmAbout->SetVersionText(widgets::FromCodePage(*FVersionText));
    }
    return FFrmAbout;
}

void TFrmMain::ClickCheckUpdate() { BtnChkUpdate->click(); }

void TFrmMain::Image1MouseDown(Qt::MouseButton button, QPoint pos)
{
    // The window is moved as if its caption had been grabbed, but only by a left-button drag
    // (see TFaceMove): a click on the face, or a press of another button, leaves it where it is.
    FFaceMove->Press(button, pos);
}

void TFrmMain::btnCloseClick()
{
    // Only asks the application to end. While an item runs or an update check waits, the
    // request is recorded and the loop ends once that handler has completed, so the window
    // stays usable (the stop button included) and what the handler reports is still seen.
    FQuitPending = true;
    EndIfQuitPending();
}

bool TFrmMain::TaskRunning() const
{
    return (FConfig && FConfig->RunState().Busy != 0) || (FUpdate && FUpdate->Busy());
}

void TFrmMain::EndIfQuitPending()
{
    if (FQuitPending && !TaskRunning())
        QCoreApplication::exit(0);
}

void TFrmMain::closeEvent(QCloseEvent* event)
{
    // A close from the window manager takes the same road as the close button, so the
    // windows are destroyed in their order after the loop has ended.
    event->ignore();
    Guarded([this] { btnCloseClick(); });
}

void TFrmMain::btnStopClick() { FItems->Stop(); }

void TFrmMain::BtnLeft1Click(TBmpButton* sender) { FItems->ItemClick(sender->Tag()); }

void TFrmMain::DosCom1OutputText(QObject*, const std::string& st) { FItems->OutputText(st); }

void TFrmMain::DosCom1Terminate(QObject*) { FItems->Terminate(); }

void TFrmMain::BtnChkUpdateClick() { FUpdate->BtnChkUpdateClick(); }

void TFrmMain::imgHelpClick() { FMenuAnchor->Open(); }

void TFrmMain::N5Click() { QDesktopServices::openUrl(QUrl(QStringLiteral("http://" XH_SITE_HOST "/zelmoc_a_25.html"))); }

void TFrmMain::N2Click() { QDesktopServices::openUrl(QUrl(QStringLiteral("http://" XH_SITE_HOST "/zelmoc_s_11.html"))); }

void TFrmMain::N3Click()
{
    AboutBox()->ShowBeside(*this);
}

void TFrmMain::N4Click() { ClickCheckUpdate(); }

void TFrmMain::sknmngr1GetMenuExtraLineData(QString& caption) { caption = QStringLiteral("帮助与支持"); }

void TFrmMain::BtnTestClick() {}

} // namespace app
