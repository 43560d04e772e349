#pragma once
// The process snapshot functions, bound late: looked up by name in the "kernel32.dll" of a
// module table on first use rather than linked in, so a system without them only makes the
// leftover cleanup find nothing.

#include "platform/ModuleTable.h"
#include "platform/ProcessSnapshot.h"

#include <array>

namespace hardening {

class TToolHelpBinding {
public:
    using HANDLE = platform::kernel32::HANDLE;
    using PROCESSENTRY32 = platform::kernel32::PROCESSENTRY32;

    // The entry points looked up, in this order.
    static constexpr std::array<const char*, 16> EntryNames = {
        "CreateToolhelp32Snapshot", "Heap32ListFirst", "Heap32ListNext", "Heap32First",
        "Heap32Next", "Toolhelp32ReadProcessMemory", "Process32First", "Process32Next",
        "Process32FirstW", "Process32NextW", "Thread32First", "Thread32Next",
        "Module32First", "Module32Next", "Module32FirstW", "Module32NextW",
    };

    explicit TToolHelpBinding(const platform::kernel32::TModuleTable& modules);
    TToolHelpBinding(const TToolHelpBinding&) = delete;
    TToolHelpBinding& operator=(const TToolHelpBinding&) = delete;

    // The process's binding, over the system's module table.
    static TToolHelpBinding& Default();

    // True when the module was found and has CreateToolhelp32Snapshot. Binds on first call.
    bool Available();

    // 0 when the binding is unavailable or the entry point missing; the walkers then give false.
    HANDLE CreateToolhelp32Snapshot(platform::DWORD flags, platform::DWORD processId);
    bool Process32First(HANDLE snapshot, PROCESSENTRY32* entry);
    bool Process32Next(HANDLE snapshot, PROCESSENTRY32* entry);

private:
    // Takes the module handle and, once one is obtained, looks every entry point up; while
    // there is no module handle each call tries again.
    void Bind();
    platform::kernel32::FARPROC Entry(std::size_t index);

    const platform::kernel32::TModuleTable& FModules;
    platform::kernel32::HMODULE FKernel32 = nullptr;
    std::array<platform::kernel32::FARPROC, EntryNames.size()> FEntries {};
};

} // namespace hardening
