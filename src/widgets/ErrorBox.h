#pragma once
// The standard error box: how an error that escapes a handler is shown. A message box
// with the error's text (full-stop rule below), the application's title as caption, the
// error icon and one OK button; the program goes on once it is closed.
//
// Seeing the box from a test: ShowErrorBox() runs the box modally, so a test arms a
// timer before the call (QTimer::singleShot(0, ...)) that looks among
// QApplication::topLevelWidgets() for the visible QMessageBox whose objectName() is
// ErrorBoxObjectName, reads its text(), windowTitle() and icon(), and closes it with its
// OK button (box->button(QMessageBox::Ok)->click()). ShowErrorBox() then returns.

#include <QString>

class QWidget;

namespace widgets {

inline constexpr const char* ErrorBoxObjectName = "xhErrorBox";

// The message with a full stop appended, unless it is empty or its last character's
// code is at most that of '.' (so "...", "\r\n" endings and the like stay as they are).
QString ErrorBoxText(const QString& message);

// The executable's file name without its directory, cut at its first '.', with every
// letter after the first in lower case; the first keeps its case.
QString ApplicationTitle(const QString& exePath);

// Shows the box, skinned, and waits until it is closed.
void ShowErrorBox(const QString& message, QWidget* parent = nullptr);

} // namespace widgets
