#pragma once
// Every event handler is entered through Guarded(): an exception never crosses the event
// loop, it ends the handler and is shown in the standard error box.

#include "platform/Exceptions.h"

#include <QString>
#include <exception>
#include <string>

// Text in the system code page made readable on screen: UTF-8 where the bytes are valid
// UTF-8 (ASCII included), otherwise GBK.
QString FromCodePage(const std::string& bytes);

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
