#include "Application.h"
#include "TFrmMain.h"
#include "Version.h"

#include <QIcon>
#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // The version is answered without a screen.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("Quendal " QUENDAL_VERSION);
            return 0;
        }
    Application app(argc, argv);
    Application::setTitle(QStringLiteral("珠宝生产加工管理"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/Quendal.svg")));
    TFrmMain frmMain;
    frmMain.show();
    return app.exec();
}
