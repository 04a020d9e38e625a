/*
 * Runs either the command-line form without a screen, or the window program: the login window
 * opens over the main window, which stays hidden, and the event loop runs until the program ends.
 */
#include "Application.h"
#include "CommandLine.h"
#include "TFrmConnection.h"
#include "TFrmMain.h"

#include <QCoreApplication>
#include <QIcon>

namespace {
const QString appTitle = QStringLiteral("Tarvok珠宝加工管理软件服务器端");
}

int main(int argc, char **argv)
{
    // The command-line form, the version and the usage among it, needs no screen.
    if (CommandLine::wantsCommandLine(argc, argv)) {
        // A core application only: nothing here needs a window system.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Server"));
        return CommandLine::run(QCoreApplication::arguments());
    }

    Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Server"));
    Application::setTitle(appTitle);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/Server.svg")));
    TFrmMain main;
    // The login window is a child of the main window, and both live until exec returns.
    TFrmConnection login(&main);
    login.show();
    return app.exec();
}
