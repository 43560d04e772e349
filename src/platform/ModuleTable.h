#pragma once
// Modules and their exported entry points, looked up by name at run time. The system's
// table holds one module, "kernel32.dll", with the process snapshot functions; code that
// binds to them late takes a table, so a test can hand it one that lacks a function.

#include "Errors.h"

#include <deque>
#include <map>
#include <memory>
#include <string>

namespace platform::kernel32 {

using FARPROC = void (*)();

// A function pointer of any type as an entry point, and back.
template <class F>
FARPROC ToProc(F* function) { return reinterpret_cast<FARPROC>(function); }
template <class F>
F* FromProc(FARPROC proc) { return reinterpret_cast<F*>(proc); }

class TModule {
public:
    explicit TModule(std::string name) : FName(std::move(name)) {}
    const std::string& Name() const { return FName; }
    // Adds or replaces an entry point; a null proc removes it.
    void Export(const std::string& name, FARPROC proc);
    FARPROC Find(const std::string& name) const;

private:
    std::string FName;
    std::map<std::string, FARPROC> FExports;
};

using HMODULE = const TModule*;

class TModuleTable {
public:
    // The module of this name, created empty when missing. Modules stay where they are for
    // the table's lifetime, so a module handle never dangles.
    TModule& Add(const std::string& name);
    // The handle of a loaded module; names compare without regard to ASCII letter case and
    // ".dll" is implied when the name has no extension. Null (ERROR_FILE_NOT_FOUND) when absent.
    HMODULE GetModuleHandleA(const char* moduleName) const;

    // The process's own table: "kernel32.dll" with CreateToolhelp32Snapshot,
    // Process32First, Process32Next, OpenProcess, TerminateProcess and CloseHandle.
    static const TModuleTable& System();

private:
    std::deque<std::unique_ptr<TModule>> FModules;
};

// On the system's table.
HMODULE GetModuleHandleA(const char* moduleName);
// The entry point of that name (exact case), or null (ERROR_PROC_NOT_FOUND).
FARPROC GetProcAddress(HMODULE module, const char* procName);

constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;

} // namespace platform::kernel32
