#include "CommandLine.h"

#include "DatabaseCreator.h"

#include <QCommandLineParser>
#include <QDir>
#include <cstdio>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace {

void print(FILE *to, const QString &line)
{
    std::fputs(line.toUtf8().constData(), to);
    std::fputc('\n', to);
    std::fflush(to);
}

// Reads a password from the terminal without echo.
QString promptPassword(const QString &prompt)
{
    std::fputs(prompt.toUtf8().constData(), stderr);
    std::fflush(stderr);
    termios old{};
    const bool tty = tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    char buf[512] = {};
    const bool got = std::fgets(buf, sizeof buf, stdin) != nullptr;
    if (tty)
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
    std::fputc('\n', stderr);
    if (!got)
        return {};
    QString text = QString::fromUtf8(buf);
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    std::memset(buf, 0, sizeof buf);
    return text;
}

} // namespace

namespace CommandLine {

bool wantsCreate(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--create") == 0 || std::strncmp(argv[i], "--create=", 9) == 0 ||
            std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    return false;
}

int runCreate(const QStringList &arguments)
{
    const QString dataFolder = Connection::dataFolder();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("创建数据库"));
    parser.addHelpOption();
    const QCommandLineOption create(QStringLiteral("create"), QStringLiteral("数据库名称"),
                                    QStringLiteral("NAME"));
    const QCommandLineOption server(
        QStringLiteral("server"),
        QStringLiteral("服务器：\".\" 为本机嵌入式数据库，否则为 PostgreSQL 主机[:端口]"),
        QStringLiteral("S"), QStringLiteral("."));
    const QCommandLineOption path(QStringLiteral("path"), QStringLiteral("数据库路径"),
                                  QStringLiteral("DIR"), dataFolder);
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("登录名"),
                                  QStringLiteral("U"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("数据库起始容量（MB）"),
                                  QStringLiteral("N"), QStringLiteral("100"));
    parser.addOptions({create, server, path, user, size});
    if (!parser.parse(arguments)) {
        print(stderr, parser.errorText());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        print(stdout, parser.helpText());
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        print(stderr, QStringLiteral("多余的参数：") + parser.positionalArguments().join(' '));
        return 2;
    }

    const QString database = parser.value(create);
    // On the command line a relative path means the working directory.
    QString folder = parser.value(path);
    if (!folder.isEmpty())
        folder = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    ServerLogin login{parser.value(server), parser.value(user), QString()};
    const QString message =
        DatabaseCreator::checkInput(database, folder, parser.value(size), login.embedded());
    if (!message.isEmpty()) {
        print(stderr, message);
        return 2;
    }

    // Without PGPASSWORD, ask on the terminal; with no terminal libpq's own sources
    // (~/.pgpass) answer.
    if (!login.embedded() && qEnvironmentVariableIsEmpty("PGPASSWORD") && isatty(STDIN_FILENO))
        login.FPassword = promptPassword(QStringLiteral("密码："));

    DatabaseCreator creator(login);
    try {
        creator.connect();
    } catch (const DbError &e) {
        print(stderr, e.message());
        return 1;
    }
    try {
        creator.create(database, folder, [](const QString &line) { print(stdout, line); });
    } catch (const DbError &e) {
        print(stderr, e.message());
        return 1;
    }
    return 0;
}

} // namespace CommandLine
