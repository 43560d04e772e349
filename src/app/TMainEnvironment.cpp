#include "TMainEnvironment.h"

#include "platform/Files.h"
#include "platform/LocalAddresses.h"

TMainEnvironment TMainEnvironment::System()
{
    return {
        [] { return platform::GetProgramDirectory(); },
        [] { return platform::GetSystemDirectoryA(platform::MAX_PATH); },
        [] { return platform::LocalAddressList(); },
    };
}
