/*
 * Builds the two kinds of environment. System wires each field to the platform and hardening
 * calls. Fixed captures the given values by copy, so each call returns them unchanged.
 */
#include "TMainEnvironment.h"

#include "hardening/LeftoverCleanup.h"
#include "platform/Files.h"
#include "platform/LocalAddresses.h"

namespace app {

TMainEnvironment TMainEnvironment::System()
{
    return {
        [] { return platform::GetProgramDirectory(); },
        [] { return platform::GetSystemDirectoryA(platform::MAX_PATH); },
        [] { return platform::LocalAddressList(); },
        [](const std::vector<std::string>& names) { return hardening::KillProcessesByName(names); },
        [] { hardening::EndLeftoverRuns(); },
    };
}

TMainEnvironment TMainEnvironment::Fixed(std::string programDirectory, std::string systemDirectory,
                                         std::vector<std::string> localAddresses)
{
    // The two empty braces leave KillProcessesByName and EndLeftoverRuns unset, and calling an
    // empty std::function throws std::bad_function_call.
    return {
        [programDirectory] { return programDirectory; },
        [systemDirectory] { return systemDirectory; },
        [localAddresses] { return localAddresses; },
        {},
        {},
    };
}

} // namespace app
