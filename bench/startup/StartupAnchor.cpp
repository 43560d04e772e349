// The anchor of the start-up benchmark: a bare Qt window with the main window's title and
// size and one line of Chinese text, shown centred. Nothing else.

#include "FirstFrame.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

int main(int argc, char** argv)
{
    const long long mainNs = startupbench::MonotonicNs();
    QApplication application(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("岫衡服务器安全加固"));
    window.setFixedSize(600, 340);
    auto* line = new QLabel(QStringLiteral("威胁级别：普通状态  IP：127.0.0.1"), &window);
    line->move(336, 16);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->geometry().center() - window.rect().center());
    startupbench::TFirstFrame frame(&window, mainNs);
    window.show();
    return QApplication::exec();
}
