#include "Application.h"
#include "TFrmMain.h"

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    Application::setTitle(QStringLiteral("珠宝生产加工管理"));
    TFrmMain frmMain;
    frmMain.show();
    return app.exec();
}
