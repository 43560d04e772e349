#pragma once
// A window's control found by its form name, as the tests look at a window: from outside,
// through the object names the window gives its controls. A control that is missing, or
// of another kind, fails the test under way with its name and ends the test run there
// (a test cannot go on without it, and QFAIL cannot leave a function that returns a value).

#include <QObject>
#include <QtTest>

#include <source_location>
#include <stdexcept>
#include <string>

struct TMissingControl : std::runtime_error {
    using std::runtime_error::runtime_error;
};

template <typename T>
T* Control(const QObject& form, const char* name, std::source_location where = std::source_location::current())
{
    if (T* control = form.findChild<T*>(QLatin1String(name)))
        return control;
    const std::string message = std::string("the window has no ") + T::staticMetaObject.className() + " named " + name;
    QTest::qFail(message.c_str(), where.file_name(), int(where.line()));
    throw TMissingControl(message);
}
