// Stands in for the program during an item run: runs one command line through the console
// runner, as the program runs Main.bat, and waits for it. The leftover cleanup's tests kill
// it in the middle of the run, as a crash or an operator's kill would end the program.
#include "console/TStdIORedirect.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    console::TStdIORedirect redirect;
    redirect.Run("", argv[1], "");
    return 0;
}
