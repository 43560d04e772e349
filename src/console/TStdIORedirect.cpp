#include "TStdIORedirect.h"

#include "TStdIOInputQueue.h"
#include "TStdIOInputThread.h"
#include "TStdIOLink.h"
#include "TStdIOOutputThread.h"
#include "platform/Exceptions.h"
#include "platform/Pipes.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>

namespace console {

using namespace platform;

TStdIORedirect::TStdIORedirect(QObject* AOwner)
    : QObject(AOwner), FInputLines(std::make_shared<TStdIOInputQueue>()), FLink(std::make_shared<TStdIOLink>())
{
    FLinkNotifier = new QSocketNotifier(FLink->WakeHandle(), QSocketNotifier::Read, this);
    connect(FLinkNotifier, &QSocketNotifier::activated, this, [this] { ProcessHandOvers(); });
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

    FOutputLines.clear();
    FErrorLines.clear();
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
    const bool created = CreateProcessA(ApplicationName.empty() ? nullptr : ApplicationName.c_str(),
        CommandLine.empty() ? nullptr : CommandLine.c_str(), true, CREATE_NO_WINDOW,
        CurrentDirectory.empty() ? nullptr : CurrentDirectory.c_str(), startupInfo, FProcessInfo);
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
        // Stop's reach. End it rather than leave it behind.
        TerminateProcess(FProcessInfo.hProcess, 0);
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

void TStdIORedirect::Stop()
{
    if (FRunning)
        TerminateProcess(FProcessInfo.hProcess, 0); // the result is of no interest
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
    FLink->ResetWake();
    while (TStdIOLink::TRequest* request = FLink->TakeRequest()) {
        try {
            DeliverLines(request->Channel, request->Side);
        } catch (...) {
            request->Error = std::current_exception();
        }
        TStdIOLink::Complete(request);
    }
}

void TStdIORedirect::DeliverLines(TStdIOChannel& channel, TStdIOSide side)
{
    const bool output = side == TStdIOSide::Output;
    std::string& line = output ? FOutputLine : FErrorLine;
    std::vector<std::string>& lines = output ? FOutputLines : FErrorLines;
    const TOnText& handler = output ? OnOutputText : OnErrorText;

    // The reader waits while this runs, so the stream holds still. Only CR ends a line;
    // other bytes below 32 are dropped, 32 to 255 kept as they are.
    const std::string& stream = channel.Stream;
    const std::size_t size = stream.size();
    std::size_t pos = channel.Pos;
    while (pos < size) {
        const auto b = static_cast<unsigned char>(stream[pos]);
        if (b >= 32) {
            const std::size_t start = pos;
            while (pos < size && static_cast<unsigned char>(stream[pos]) >= 32)
                ++pos;
            line.append(stream, start, pos - start);
            continue;
        }
        ++pos;
        if (b != 13)
            continue;
        // The line leaves the buffer before the handler runs, so a handler that raises
        // does not leave it behind as the start of a later line.
        std::string st;
        st.swap(line);
        lines.push_back(st);
        channel.Pos = pos;
        if (handler)
            handler(this, st);
    }
    channel.Pos = pos;
}

} // namespace console
