#pragma once
// Shared bits of the console runner's tests: the helper child, scripts in a temporary
// directory, and a recorder of what a TStdIORedirect announces.

#include "console/TStdIORedirect.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>
#include <vector>

namespace consoletest {

inline const std::string Child = XH_CONSOLE_CHILD;

// A chunk as the helper's "write" mode takes it.
inline std::string Hex(const QByteArray& bytes) { return bytes.toHex().toStdString(); }

inline std::string WriteFileText(const QString& path, const QByteArray& text, bool executable = false)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(text);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path.toStdString();
}

struct TRecorder {
    std::vector<std::string> Out;
    std::vector<std::string> Err;
    std::vector<std::string> Events; // "out:..", "err:..", "terminate", in order
    int Terminates = 0;

    void Attach(console::TStdIORedirect& redirect)
    {
        redirect.OnOutputText = [this](QObject*, const std::string& st) {
            Out.push_back(st);
            Events.push_back("out:" + st);
        };
        redirect.OnErrorText = [this](QObject*, const std::string& st) {
            Err.push_back(st);
            Events.push_back("err:" + st);
        };
        redirect.OnTerminate = [this](QObject*) {
            ++Terminates;
            Events.push_back("terminate");
        };
    }
};

} // namespace consoletest
