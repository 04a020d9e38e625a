#include "Application.h"
#include "TFrmMain.h"
#include "Version.h"

#include <QIcon>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The usage, in the name the program was called by (the launcher on the PATH or the
// program itself).
void printUsage(const char *argv0)
{
    std::string name = argv0 && *argv0 ? argv0 : "Quendal";
    const std::size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    std::printf("用法：%s [--help] [--version]\n"
                "启动珠宝生产加工管理系统的客户端。服务器设置在“我的操作 > 服务器设置”中修改。\n"
                "  --help     显示本说明\n"
                "  --version  显示版本号\n",
                name.c_str());
}

} // namespace

int main(int argc, char *argv[])
{
    // The version and the usage are answered without a screen.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("Quendal " QUENDAL_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            printUsage(argv[0]);
            return 0;
        }
    }
    Application app(argc, argv);
    // The program's name: it names the sessions on a database server.
    QCoreApplication::setApplicationName(QStringLiteral("Quendal"));
    Application::setTitle(QStringLiteral("珠宝生产加工管理"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/Quendal.svg")));
    TFrmMain frmMain;
    frmMain.show();
    return app.exec();
}
