#include "TStdIORedirect.h"

#include "LineCutting.h"
#include "OwnerMark.h"
#include "TStdIOInputQueue.h"
#include "TStdIOInputThread.h"
#include "TStdIOLink.h"
#include "TStdIOOutputThread.h"
#include "platform/Exceptions.h"
#include "platform/Pipes.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <array>

namespace console {

using namespace platform;

TStdIORedirect::TStdIORedirect(QObject* AOwner)
    : QObject(AOwner), FInputLines(std::make_shared<TStdIOInputQueue>()), FLink(std::make_shared<TStdIOLink>())
{
    FLinkNotifier = new QSocketNotifier(FLink->WakeHandle(), QSocketNotifier::Read, this);
    connect(FLinkNotifier, &QSocketNotifier::activated, this, [this] {
        FLink->ResetWake();
        ProcessHandOvers();
    });
}

TStdIORedirect::~TStdIORedirect()
{
    FLink->Detach();
    ClosePipes();
}

void TStdIORedirect::ClosePipes()
{
    // Our ends of the pipes go with the last holder: a reader still at work keeps its own.
    FInputRead.Reset();
    FOutput.reset();
    FError.reset();
    FInput.reset();
    FOutputWrite.Reset();
    FErrorWrite.Reset();
}

void TStdIORedirect::CreatePipes()
{
    ClosePipes();
    FOutput = std::make_shared<TStdIOChannel>();
    FError = std::make_shared<TStdIOChannel>();
    FInput = std::make_shared<TStdIOChannel>();

    UniqueFd outputRead, errorRead, inputWrite; // A, B and C: inheritable until duplicated
    if (!CreatePipe(outputRead, FOutputWrite, true))
        RaiseLastOSError();
    if (!CreatePipe(errorRead, FErrorWrite, true))
        RaiseLastOSError();
    if (!CreatePipe(FInputRead, inputWrite, true))
        RaiseLastOSError();
    if (!DuplicateHandle(outputRead.Get(), FOutput->Handle, false))
        RaiseLastOSError();
    if (!DuplicateHandle(errorRead.Get(), FError->Handle, false))
        RaiseLastOSError();
    if (!DuplicateHandle(inputWrite.Get(), FInput->Handle, false))
        RaiseLastOSError();
    // A, B and C close here: we hold only ends that no child inherits.

    FOutputLines.Clear();
    FErrorLines.Clear();
}

void TStdIORedirect::FillStartupInfo(TStartupInfo& startupInfo) const
{
    startupInfo.cb = 68;
    startupInfo.dwFlags |= STARTF_USESTDHANDLES;
    startupInfo.hStdInput = FInputRead.Get();
    startupInfo.hStdOutput = FOutputWrite.Get();
    startupInfo.hStdError = FErrorWrite.Get();
}

void TStdIORedirect::Run(const std::string& ApplicationName, const std::string& CommandLine, const std::string& CurrentDirectory)
{
    if (FRunning)
        return;
    TStartupInfo startupInfo{};
    CreatePipes();
    FillStartupInfo(startupInfo);
    // The child leads a group of its own, which Stop ends whole, and carries our mark, by
    // which the next start of the program knows what is left of it if we die meanwhile.
    const std::string environment = MarkedEnvironment();
    const bool created = CreateProcessA(ApplicationName.empty() ? nullptr : ApplicationName.c_str(),
        CommandLine.empty() ? nullptr : CommandLine.c_str(), true, CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP,
        environment.c_str(), CurrentDirectory.empty() ? nullptr : CurrentDirectory.c_str(), startupInfo, FProcessInfo);
    const DWORD createError = created ? ERROR_SUCCESS : GetLastError();
    // Only the child holds these now, so the pipes report their end once it (and whatever
    // inherited them from it) is gone.
    FOutputWrite.Reset();
    FInputRead.Reset();
    FErrorWrite.Reset();
    if (!created)
        RaiseLastOSError(createError);

    FRunning = true;
    std::exception_ptr failure;
    bool waited = false;
    try {
        UniqueFd writerProcess;
        if (!DuplicateHandle(FProcessInfo.hProcess.Get(), writerProcess, false))
            RaiseLastOSError();
        TStdIOInputThread::Resume(std::make_unique<TStdIOInputThread>(FInput, FInputLines, std::move(writerProcess)));
        TStdIOOutputThread::Resume(std::make_unique<TStdIOOutputThread>(FOutput, TStdIOSide::Output, FLink));
        TStdIOOutputThread::Resume(std::make_unique<TStdIOOutputThread>(FError, TStdIOSide::Error, FLink));
        WaitForChild();
        DeliverWhatTheChildLeft();
        waited = true;
        if (!GetExitCodeProcess(FProcessInfo.hProcess, FExitCode))
            RaiseLastOSError();
    } catch (...) {
        failure = std::current_exception();
    }

    {
        std::lock_guard lock(FInputLines->Lock);
        FInputLines->Lines.clear();
    }
    if (!waited) {
        // A worker could not be started: the child would wait on pipes nobody reads, out of
        // Stop's reach. End it and what it started rather than leave them behind.
        TerminateProcessGroup(FProcessInfo.hProcess, 0);
        const std::array<TWaitObject, 1> process{FProcessInfo.hProcess.WaitObject()};
        WaitForMultipleObjects(process, INFINITE);
    }
    FProcessInfo.hProcess.Close();
    FRunning = false;
    if (OnTerminate)
        OnTerminate(this);
    if (failure)
        std::rethrow_exception(failure);
}

void TStdIORedirect::WaitForChild()
{
    // The pidfd turns readable when the child ends; until then the thread sleeps in the
    // event loop and runs whatever arrives, the readers' hand-overs included. A quit request
    // taken here only ends the loops that are running exec(), after we return.
    QSocketNotifier processEnd(FProcessInfo.hProcess.Get(), QSocketNotifier::Read);
    bool ended = false;
    connect(&processEnd, &QSocketNotifier::activated, this, [&] {
        ended = true;
        processEnd.setEnabled(false);
    });
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void TStdIORedirect::DeliverWhatTheChildLeft()
{
    // What the child wrote before it ended is handed on before its end is announced, so the
    // end comes after its last line. Lines of processes it started that write later still
    // arrive afterwards, from the ordinary event loop; a flood from them does not hold us up,
    // since only the bytes already written when the child ended are waited for.
    struct TMark {
        TStdIOChannel* Channel;
        std::size_t Target;
    };
    std::vector<TMark> marks;
    for (const std::shared_ptr<TStdIOChannel>& channel : {FOutput, FError}) {
        // The pipe, then the reader's hands, then what it has passed on: a chunk the reader
        // holds but has not appended yet still has to arrive.
        DWORD waiting = 0;
        PeekNamedPipe(channel->Handle.Get(), waiting);
        const bool holding = channel->Holding.load();
        const std::size_t received = channel->Received.load();
        marks.push_back({channel.get(), received + std::max<std::size_t>(waiting, holding ? 1 : 0)});
    }
    auto pending = [&marks] {
        for (const TMark& mark : marks) {
            TStdIOChannel& channel = *mark.Channel;
            if (!channel.Delivering.load() || channel.Cut >= mark.Target)
                continue;
            // The pipe first, then Holding: the reader raises Holding before it takes bytes.
            DWORD waiting = 0;
            PeekNamedPipe(channel.Handle.Get(), waiting);
            if (waiting > 0 || channel.Holding.load())
                return true;
        }
        return false;
    };
    // Wakes the wait now and then, in case a reader ends without handing anything over.
    QTimer tick;
    tick.start(5);
    while (pending())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void TStdIORedirect::Stop()
{
    // The whole batch: what the child started goes with it, unless it left the group.
    if (FRunning)
        TerminateProcessGroup(FProcessInfo.hProcess, 0); // the result is of no interest
}

void TStdIORedirect::AddInputLine(const std::string& line)
{
    std::lock_guard lock(FInputLines->Lock);
    FInputLines->Lines.push_back(line);
    FInputLines->Event.SetEvent();
}

bool TStdIORedirect::WriteInputLines(int handle, std::vector<std::string>& lines)
{
    bool endOfInput = false;
    for (const std::string& line : lines) {
        std::string text;
        if (const auto ctrlZ = line.find('\x1a'); ctrlZ != std::string::npos) {
            text = line.substr(0, ctrlZ);
            endOfInput = true;
        } else {
            text = line + "\r\n";
        }
        if (text.empty())
            continue;
        DWORD written = 0;
        if (!WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), written) && GetLastError() != ERROR_NO_DATA)
            RaiseLastOSError();
    }
    lines.clear();
    return endOfInput;
}

void TStdIORedirect::ProcessHandOvers()
{
    while (TStdIOLink::TRequest* request = FLink->TakeRequest()) {
        try {
            DeliverLines(request->Channel, request->Side);
        } catch (...) {
            request->Error = std::current_exception();
        }
        request->Channel.Holding.store(false);
        TStdIOLink::Complete(request);
    }
}

void TStdIORedirect::DeliverLines(TStdIOChannel& channel, TStdIOSide side)
{
    const bool output = side == TStdIOSide::Output;
    // A later run has started: what a process of this one still writes is no part of it.
    // Its reader only drains the pipe from now on; the bytes it kept go (it waits for us).
    if (&channel != (output ? FOutput : FError).get()) {
        channel.Delivering.store(false);
        std::string().swap(channel.Stream);
        return;
    }
    TLineList& lines = output ? FOutputLines : FErrorLines;
    const TOnText& handler = output ? OnOutputText : OnErrorText;

    // The reader waits while this runs, so the stream holds still.
    std::size_t pos = 0;
    CutLines(channel.Stream, pos, channel.Line, [&](const std::string& st) {
        if (KeepLines)
            lines.Add(st);
        if (handler)
            handler(this, st);
    });
    // Every byte is cut now (what follows the last CR waits in the line buffer).
    channel.Cut += channel.Stream.size();
    channel.Stream.clear();
}

} // namespace console
