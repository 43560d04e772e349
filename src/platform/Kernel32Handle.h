#pragma once
// Handles of the process snapshot and process functions below. The names live in
// platform::kernel32, the module these functions are found in (see ModuleTable.h).
// A handle is a pointer to the object it stands for; CloseHandle frees it, and
// TUniqueHandle is its one owner where code keeps one.

#include "Errors.h"

#include <memory>

namespace platform::kernel32 {

class THandleObject {
public:
    THandleObject() = default;
    THandleObject(const THandleObject&) = delete;
    THandleObject& operator=(const THandleObject&) = delete;
    virtual ~THandleObject() = default;
};

using HANDLE = THandleObject*;

// Frees the object behind the handle. False (last error ERROR_INVALID_HANDLE) for a null handle.
bool CloseHandle(HANDLE handle);

struct THandleCloser {
    void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
using TUniqueHandle = std::unique_ptr<THandleObject, THandleCloser>;

} // namespace platform::kernel32
