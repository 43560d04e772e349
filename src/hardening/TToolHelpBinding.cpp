/*
 * Looks the Toolhelp process functions up by name in a module table and calls through them. Every
 * forwarding method goes through Entry, then Available, then Bind, so the first call does the
 * lookup. Once the module handle is found, Bind never looks again, so an entry point missing then
 * stays null. A missing entry makes the snapshot call give null and the walkers false.
 */
#include "TToolHelpBinding.h"

namespace hardening {

using namespace platform::kernel32;

namespace {
// Positions in EntryNames; they must follow that list's order.
constexpr std::size_t SnapshotIndex = 0;
constexpr std::size_t FirstIndex = 6;
constexpr std::size_t NextIndex = 7;

using TCreateSnapshot = HANDLE(platform::DWORD, platform::DWORD);
using TProcessWalk = bool(HANDLE, PROCESSENTRY32*);
} // namespace

TToolHelpBinding::TToolHelpBinding(const TModuleTable& modules) : FModules(modules) {}

TToolHelpBinding& TToolHelpBinding::Default()
{
    static TToolHelpBinding binding(TModuleTable::System());
    return binding;
}

void TToolHelpBinding::Bind()
{
    if (FKernel32)
        return;
    FKernel32 = FModules.GetModuleHandleA("kernel32.dll");
    if (!FKernel32)
        return;
    for (std::size_t i = 0; i < EntryNames.size(); ++i)
        FEntries[i] = GetProcAddress(FKernel32, EntryNames[i]);
}

bool TToolHelpBinding::Available()
{
    Bind();
    // Only the snapshot entry is checked here; a missing walker still gives false through Entry.
    return FKernel32 != nullptr && FEntries[SnapshotIndex] != nullptr;
}

FARPROC TToolHelpBinding::Entry(std::size_t index)
{
    return Available() ? FEntries[index] : nullptr;
}

HANDLE TToolHelpBinding::CreateToolhelp32Snapshot(platform::DWORD flags, platform::DWORD processId)
{
    if (FARPROC proc = Entry(SnapshotIndex))
        return FromProc<TCreateSnapshot>(proc)(flags, processId);
    return nullptr;
}

bool TToolHelpBinding::Process32First(HANDLE snapshot, PROCESSENTRY32* entry)
{
    if (FARPROC proc = Entry(FirstIndex))
        return FromProc<TProcessWalk>(proc)(snapshot, entry);
    return false;
}

bool TToolHelpBinding::Process32Next(HANDLE snapshot, PROCESSENTRY32* entry)
{
    if (FARPROC proc = Entry(NextIndex))
        return FromProc<TProcessWalk>(proc)(snapshot, entry);
    return false;
}

} // namespace hardening
