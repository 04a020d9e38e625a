#include "Application.h"
#include "CommandLine.h"
#include "TFrmConnection.h"
#include "TFrmMain.h"
#include "Version.h"

#include <QCoreApplication>
#include <QIcon>
#include <cstdio>
#include <cstring>

namespace {
const QString appTitle = QStringLiteral("Tarvok珠宝加工管理软件服务器端");
}

int main(int argc, char **argv)
{
    // The version and the command-line form need no screen.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("Server " QUENDAL_VERSION);
            return 0;
        }
    if (CommandLine::wantsCommandLine(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Server"));
        return CommandLine::run(QCoreApplication::arguments());
    }

    Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Server"));
    Application::setTitle(appTitle);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/Server.svg")));
    TFrmMain main;
    TFrmConnection login(&main);
    login.show();
    return app.exec();
}
