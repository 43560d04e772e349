#include "HandlerGuard.h"

#include "widgets/CodePageText.h"
#include "widgets/ErrorBox.h"

void ShowHandlerError(const std::exception& error)
{
    ShowErrorBox(widgets::FromCodePage(error.what()));
}
