#pragma once
// Every event handler is entered through Guarded(): an exception never crosses the event
// loop, it ends the handler and is shown in the standard error box.

#include "platform/Exceptions.h"

#include <QString>
#include <exception>
#include <string>

namespace app {

void ShowHandlerError(const std::exception& error);

template <class F>
void Guarded(F&& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        ShowHandlerError(error);
    }
}

} // namespace app
