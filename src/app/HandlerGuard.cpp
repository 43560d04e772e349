/*
 * Puts an exception's message, converted by FromCodePage, in the standard error box.
 */
#include "HandlerGuard.h"

#include "widgets/CodePageText.h"
#include "widgets/ErrorBox.h"

namespace app {

void ShowHandlerError(const std::exception& error)
{
    widgets::ShowErrorBox(widgets::FromCodePage(error.what()));
}

} // namespace app
