#pragma once
// antiFreeze1: lets the window go on processing its events while an HTTP exchange
// waits on the window thread. The client asks it at the moments it allows.

namespace update {

class TAntiFreeze {
public:
    // In force from creation on.
    bool Active = true;
    // Longest silent stretch of a read wait before the window is served (ms).
    int IdleTimeOut = 250;

    // True when waits on the calling thread should serve the window: active, an
    // application object exists, and the caller is its (the window) thread.
    bool ShouldProcess() const;

    // Processes all pending events of the window thread. Calls from any other
    // thread do nothing.
    void Process();

    // How often Process() has served the window; lets callers and tests see it.
    int ProcessCount() const { return FProcessCount; }

private:
    int FProcessCount = 0;
};

} // namespace update
