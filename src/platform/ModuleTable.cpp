/*
 * Keeps named modules with maps of entry points, matches module names without regard to case and
 * with an implied .dll, and builds the process table once: its kernel32 module exports the
 * snapshot and process functions for late binding through GetModuleHandleA and GetProcAddress.
 */
#include "ModuleTable.h"

#include "AsciiText.h"

#include "ProcessHandle.h"
#include "ProcessSnapshot.h"

namespace platform::kernel32 {

namespace {

// "KERNEL32" becomes "kernel32.dll", and "Kernel32.DLL" becomes "kernel32.dll" too, so both find
// the same module.
std::string CanonicalModuleName(std::string name)
{
    name = platform::ascii::Lower(std::move(name));
    if (name.find('.') == std::string::npos)
        name += ".dll";
    return name;
}

} // namespace

void TModule::Export(const std::string& name, FARPROC proc)
{
    if (proc)
        FExports[name] = proc;
    else
        FExports.erase(name);
}

FARPROC TModule::Find(const std::string& name) const
{
    const auto it = FExports.find(name);
    return it == FExports.end() ? nullptr : it->second;
}

TModule& TModuleTable::Add(const std::string& name)
{
    const std::string key = CanonicalModuleName(name);
    // Existing names are compared in canonical form, so adding "KERNEL32" returns the module added
    // as "kernel32.dll" instead of creating a second one.
    for (auto& module : FModules)
        if (CanonicalModuleName(module->Name()) == key)
            return *module;
    return *FModules.emplace_back(std::make_unique<TModule>(name));
}

HMODULE TModuleTable::GetModuleHandleA(const char* moduleName) const
{
    if (moduleName != nullptr) {
        const std::string key = CanonicalModuleName(moduleName);
        for (const auto& module : FModules)
            if (CanonicalModuleName(module->Name()) == key)
                return module.get();
    }
    // A null name or no match sets ERROR_MOD_NOT_FOUND.
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

const TModuleTable& TModuleTable::System()
{
    // Built once on the first call; later calls share the same table.
    static const TModuleTable table = [] {
        TModuleTable t;
        TModule& kernel32 = t.Add("kernel32.dll");
        kernel32.Export("CreateToolhelp32Snapshot", ToProc(&CreateToolhelp32Snapshot));
        kernel32.Export("Process32First", ToProc(&Process32First));
        kernel32.Export("Process32Next", ToProc(&Process32Next));
        kernel32.Export("OpenProcess", ToProc(&OpenProcess));
        kernel32.Export("TerminateProcess", ToProc(&TerminateProcess));
        kernel32.Export("CloseHandle", ToProc(&CloseHandle));
        return t;
    }();
    return table;
}

HMODULE GetModuleHandleA(const char* moduleName)
{
    return TModuleTable::System().GetModuleHandleA(moduleName);
}

FARPROC GetProcAddress(HMODULE module, const char* procName)
{
    FARPROC proc = (module && procName) ? module->Find(procName) : nullptr;
    // A null module or name yields null; the error is ERROR_INVALID_HANDLE only when the module is
    // null.
    if (!proc)
        SetLastError(module ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
    return proc;
}

} // namespace platform::kernel32
