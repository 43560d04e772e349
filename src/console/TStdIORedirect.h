#pragma once
// Runs one console command line at a time with its standard input, output and error on
// anonymous pipes. The caller stays in Run until the child has ended, while the event loop
// keeps running; every line the child writes is handed to the window thread and announced
// through OnOutputText (standard output) or OnErrorText (standard error), and the end
// through OnTerminate. Stop ends the running child with everything it started.
//
// The child leads a process group (and session) of its own, which whatever it starts joins,
// and carries this program's owner mark in its environment (OwnerMark.h), which whatever it
// starts inherits.

#include "TLineList.h"
#include "TStdIOChannel.h"
#include "platform/ChildProcess.h"
#include "platform/UniqueFd.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace console {

class TStdIOLink;
struct TStdIOInputQueue;

// One line as the child wrote it, without its terminator; bytes as they came (no decoding).
using TOnText = std::function<void(QObject* sender, const std::string& st)>;
using TNotifyEvent = std::function<void(QObject* sender)>;

class TStdIORedirect : public QObject {
    Q_OBJECT
public:
    explicit TStdIORedirect(QObject* AOwner = nullptr);
    // Neither stops a running child nor waits for the readers: a reader still busy with a
    // finished run's pipe drops what it reads from now on.
    ~TStdIORedirect() override;

    // Called on the window thread once per line of standard output / standard error.
    TOnText OnOutputText;
    TOnText OnErrorText;
    // Called once after the child has ended and the run's process handle is closed.
    TNotifyEvent OnTerminate;
    int Tag = 0;
    // Whether delivered lines are also kept in OutputLines() / ErrorLines() until the next
    // run. An owner whose handler keeps every line anyway (the main window logs them) turns
    // it off, so a long run's output is held once, not twice.
    bool KeepLines = true;

    // Starts the command line and returns only after the child has ended and OnTerminate
    // has run, processing events meanwhile (also those that ask the application to quit,
    // which then ends after Run has returned). An empty argument means "not given": no
    // application name (the program is the command line's first word), no working directory
    // (the child inherits ours). Returns at once when a child is already running.
    // Raises platform::EOSError when the pipes or the process cannot be made (no
    // OnTerminate then), platform::EThread when a worker thread cannot be started.
    void Run(const std::string& ApplicationName, const std::string& CommandLine, const std::string& CurrentDirectory);
    // Ends the running child and every process of its group (what it started, unless that
    // left the group on purpose) with exit code 0; does nothing when no child runs.
    void Stop();

    // Exit code of the last child, fetched when it ended.
    platform::DWORD ExitCode() const { return FExitCode; }
    bool Running() const { return FRunning; }
    // The lines delivered since the current (or last) run started (none unless KeepLines).
    // Each run cuts its own
    // lines: text a run leaves unterminated never starts a later run's line, and what
    // processes of a finished run write once the next run has started is dropped, so it
    // never reaches a later run's lines or handlers.
    const TLineList& OutputLines() const { return FOutputLines; }
    const TLineList& ErrorLines() const { return FErrorLines; }
    // Queues one line for the running child's standard input; a line holding byte 26
    // (control-Z) ends the input after the text before it.
    void AddInputLine(const std::string& line);

    // The input writer's step: writes each line with CR LF (up to a control-Z, without
    // CR LF), ignoring a reader that has gone (ERROR_NO_DATA), and empties the list.
    // True when a control-Z was met. Raises platform::EOSError on another write failure.
    static bool WriteInputLines(int handle, std::vector<std::string>& lines);

private:
    void ClosePipes();
    void CreatePipes();
    void FillStartupInfo(platform::TStartupInfo& startupInfo) const;
    void WaitForChild();
    void DeliverWhatTheChildLeft();
    void ProcessHandOvers();
    // Cuts the channel's new bytes into lines for its side (window thread, at its reader's request).
    void DeliverLines(TStdIOChannel& channel, TStdIOSide side);

    // Our ends of the current run's pipes (FErrorRead, FOutputRead, FInputWrite) with the
    // streams of what was read; shared with that run's worker threads.
    std::shared_ptr<TStdIOChannel> FError;
    std::shared_ptr<TStdIOChannel> FOutput;
    std::shared_ptr<TStdIOChannel> FInput;
    // The child's ends, inheritable; closed as soon as the child has been started.
    platform::UniqueFd FErrorWrite;
    platform::UniqueFd FOutputWrite;
    platform::UniqueFd FInputRead;
    platform::TProcessInformation FProcessInfo;
    platform::DWORD FExitCode = 0;
    TLineList FErrorLines;
    TLineList FOutputLines;
    std::shared_ptr<TStdIOInputQueue> FInputLines; // FInputLines and FInputEvent
    bool FRunning = false;
    std::shared_ptr<TStdIOLink> FLink;
    QSocketNotifier* FLinkNotifier = nullptr; // child object
};

} // namespace console
