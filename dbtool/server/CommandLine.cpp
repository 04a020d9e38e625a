#include "CommandLine.h"

#include "DatabaseBackup.h"
#include "DatabaseCreator.h"

#include <QCommandLineParser>
#include <QDir>
#include <QHash>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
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

const QString description = QStringLiteral("创建、备份和恢复数据库：\n"
                                           "  Server --create NAME [--size N]\n"
                                           "  Server --backup NAME --to FILE\n"
                                           "  Server --restore FILE --as NAME\n"
                                           "都可加上 --server S --user U --path DIR。");
const QString oneCommand = QStringLiteral("请指定 --create、--backup、--restore 中的一项。");
const QString missingTo = QStringLiteral("--backup 需要 --to FILE 指定备份文件。");
const QString missingAs = QStringLiteral("--restore 需要 --as NAME 指定新数据库名称。");
const QString misplaced = QStringLiteral("%1 只能与 %2 一起使用。");
const QString extraArguments = QStringLiteral("多余的参数：");
const QString passwordPrompt = QStringLiteral("密码：");
const QString progressLine = QStringLiteral("已完成 %1%");

// Qt's own options of a windowed program, with the number of values each takes.
const QHash<QString, int> &windowOptions()
{
    static const QHash<QString, int> options{
        {QStringLiteral("-platform"), 1}, {QStringLiteral("-style"), 1},
        {QStringLiteral("-display"), 1},  {QStringLiteral("-qwindowgeometry"), 1},
        {QStringLiteral("-reverse"), 0},
    };
    return options;
}

// The usage after the reason, on standard error; exit code 2.
int usage(const QString &reason, const QCommandLineParser &parser)
{
    print(stderr, reason);
    print(stderr, parser.helpText());
    return 2;
}

// Progress in steps of ten percent.
DatabaseBackup::Progress printProgress()
{
    auto last = std::make_shared<int>(-1);
    return [last](int done, int total) {
        if (total <= 0)
            return;
        const int percent = std::min(100, done * 100 / total) / 10 * 10;
        if (percent > *last) {
            *last = percent;
            print(stdout, progressLine.arg(percent));
        }
    };
}

} // namespace

namespace CommandLine {

bool wantsCommandLine(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const auto option = windowOptions().constFind(QString::fromLocal8Bit(argv[i]));
        if (option == windowOptions().constEnd())
            return true;
        i += option.value();
    }
    return false;
}

int run(const QStringList &arguments)
{
    const QString dataFolder = Connection::dataFolder();
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    const QCommandLineOption create(QStringLiteral("create"), QStringLiteral("创建数据库 NAME"),
                                    QStringLiteral("NAME"));
    const QCommandLineOption backup(
        QStringLiteral("backup"), QStringLiteral("备份数据库 NAME（嵌入式数据库也可为 .db 文件）"),
        QStringLiteral("NAME"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("备份文件"),
                                QStringLiteral("FILE"));
    const QCommandLineOption restore(
        QStringLiteral("restore"), QStringLiteral("从备份文件 FILE 恢复"), QStringLiteral("FILE"));
    const QCommandLineOption as(QStringLiteral("as"), QStringLiteral("恢复成的新数据库名称"),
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
    parser.addOptions({create, backup, to, restore, as, server, path, user, size});
    if (!parser.parse(arguments))
        return usage(parser.errorText(), parser);
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        print(stdout, parser.helpText());
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return usage(extraArguments + parser.positionalArguments().join(' '), parser);
    const int commands =
        int(parser.isSet(create)) + int(parser.isSet(backup)) + int(parser.isSet(restore));
    if (commands != 1)
        return usage(oneCommand, parser);
    if (parser.isSet(backup) && parser.value(to).isEmpty())
        return usage(missingTo, parser);
    if (parser.isSet(restore) && parser.value(as).isEmpty())
        return usage(missingAs, parser);
    if (parser.isSet(to) && !parser.isSet(backup))
        return usage(misplaced.arg(QStringLiteral("--to"), QStringLiteral("--backup")), parser);
    if (parser.isSet(as) && !parser.isSet(restore))
        return usage(misplaced.arg(QStringLiteral("--as"), QStringLiteral("--restore")), parser);
    if (parser.isSet(size) && !parser.isSet(create))
        return usage(misplaced.arg(QStringLiteral("--size"), QStringLiteral("--create")), parser);

    // On the command line a relative path means the working directory.
    QString folder = parser.value(path);
    if (!folder.isEmpty())
        folder = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    ServerLogin login{parser.value(server), parser.value(user), QString()};
    const QString database = parser.isSet(restore)  ? parser.value(as)
                             : parser.isSet(backup) ? parser.value(backup)
                                                    : parser.value(create);
    // The backup's source is checked by the backup itself; the other two name a new
    // database and take the create window's checks.
    if (!parser.isSet(backup)) {
        const QString message = DatabaseCreator::checkInput(
            database, folder, parser.isSet(create) ? parser.value(size) : QStringLiteral("1"),
            login.embedded());
        if (!message.isEmpty()) {
            print(stderr, message);
            return 2;
        }
    }

    // Without PGPASSWORD, ask on the terminal; with no terminal libpq's own sources
    // (~/.pgpass) answer.
    if (!login.embedded() && qEnvironmentVariableIsEmpty("PGPASSWORD") && isatty(STDIN_FILENO))
        login.FPassword = promptPassword(passwordPrompt);

    const auto addLine = [](const QString &line) { print(stdout, line); };
    if (parser.isSet(create)) {
        DatabaseCreator creator(login);
        try {
            creator.connect();
        } catch (const DbError &e) {
            print(stderr, e.message());
            return 1;
        }
        try {
            creator.create(database, folder, addLine);
        } catch (const DbError &e) {
            print(stderr, e.message());
            return 1;
        }
        return 0;
    }

    DatabaseBackup worker(login);
    worker.setProgress(printProgress());
    try {
        worker.connect();
        if (parser.isSet(backup)) {
            const QString source =
                login.embedded() ? DatabaseBackup::embeddedFile(database, folder) : database;
            const QString file = QDir::current().absoluteFilePath(parser.value(to));
            worker.backup(source, file, false, addLine);
        } else {
            const QString file = QDir::current().absoluteFilePath(parser.value(restore));
            worker.restore(file, database, folder, addLine);
        }
    } catch (const DbError &e) {
        print(stderr, e.message());
        return 1;
    }
    return 0;
}

} // namespace CommandLine
