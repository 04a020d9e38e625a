/*
 * Runs the tool's create, backup and restore commands from the command line. run parses the
 * arguments with QCommandLineParser and accepts exactly one command, with its companion options,
 * before it touches any database. It then builds a ServerLogin, asks for the password on the
 * terminal when needed, and passes the work to DatabaseCreator or DatabaseBackup, printing their
 * lines through a filter. Input errors return 2 with the usage, login or work failures return 1
 * with the DbError message, and success returns 0. wantsCommandLine decides beforehand whether run
 * should be used at all, by skipping the Qt window options.
 */
#include "CommandLine.h"

#include "DatabaseBackup.h"
#include "DatabaseCreator.h"

#include "Version.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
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
    // The line goes out as UTF-8 and is flushed at once, so lines on stdout and stderr keep their
    // order when both go to one terminal.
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
    // Echo is switched off only when stdin is a terminal. When input is piped, the line is read as
    // it is and the settings are left alone.
    const bool tty = tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    char buf[512] = {};
    // fgets stops at 511 bytes; whatever is left of a longer line stays unread in stdin.
    const bool got = std::fgets(buf, sizeof buf, stdin) != nullptr;
    // The old settings are restored before anything else happens, including on end of input.
    if (tty)
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
    // A new line is printed because the user's Enter was not echoed.
    std::fputc('\n', stderr);
    if (!got)
        return {};
    QString text = QString::fromUtf8(buf);
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    // The stack buffer is cleared once its text has been copied into the QString.
    std::memset(buf, 0, sizeof buf);
    return text;
}

// Every %1 is filled with the name the program was called by.
const QString description = QStringLiteral("用法：创建、备份和恢复数据库\n"
                                           "  %1 --create NAME [--size N]\n"
                                           "  %1 --backup NAME --to FILE\n"
                                           "  %1 --restore FILE --as NAME\n"
                                           "都可加上 --server S --user U --path DIR。\n\n"
                                           "选项：");
const QString helpOption = QStringLiteral("显示本说明");
const QString versionOption = QStringLiteral("显示版本");
const QString unknownOption = QStringLiteral("不认识的选项：%1。");
const QString missingValue = QStringLiteral("选项 %1 后面缺少取值。");
const QString created = QStringLiteral("数据库已创建：%1");
const QString createdOnServer = QStringLiteral("数据库“%2”已在服务器 %1 上创建。");
const QString serverIgnores =
    QStringLiteral("PostgreSQL 服务器自行管理数据文件，不使用 --path 和 --size。");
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
    // wantsCommandLine uses the count to step over an option's values. For example, "-platform
    // offscreen" skips "offscreen" too.
    static const QHash<QString, int> options{
        {QStringLiteral("-platform"), 1}, {QStringLiteral("-style"), 1},
        {QStringLiteral("-display"), 1},  {QStringLiteral("-qwindowgeometry"), 1},
        {QStringLiteral("-reverse"), 0},
    };
    return options;
}

// The usage in the name the program was called by, with every option and what it does.
QString usageText(const QString &program, const QList<QCommandLineOption> &options)
{
    QStringList names;
    for (const QCommandLineOption &o : options) {
        // The long name is the last one. With two names the short one comes first, giving for
        // example "-h, --help", and an option that takes a value adds its name, as in "--create
        // <NAME>".
        QString name = QStringLiteral("--") + o.names().constLast();
        if (o.names().size() > 1)
            name = '-' + o.names().constFirst() + QStringLiteral(", ") + name;
        if (!o.valueName().isEmpty())
            name += QStringLiteral(" <") + o.valueName() + '>';
        names << name;
    }
    // The names are padded to the longest one plus two spaces, so the descriptions start in one
    // column.
    qsizetype width = 0;
    for (const QString &n : names)
        width = std::max(width, n.size());
    QString text = description.arg(program);
    for (int i = 0; i < options.size(); ++i)
        text += QStringLiteral("\n  ") + names.at(i).leftJustified(width + 2) +
                options.at(i).description();
    return text;
}

// The usage after the reason, on standard error; exit code 2.
int usage(const QString &reason, const QString &text)
{
    print(stderr, reason);
    print(stderr, text);
    return 2;
}

// Why the parser refused the arguments, in a sentence.
QString parseProblem(const QCommandLineParser &parser)
{
    // The parser reports unknown names without dashes, so a one-letter name gets "-" and any other
    // gets "--".
    if (!parser.unknownOptionNames().isEmpty()) {
        QStringList names;
        for (const QString &n : parser.unknownOptionNames())
            names << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
        return unknownOption.arg(names.join(QStringLiteral("、")));
    }
    // Otherwise the option name is taken from between single quotes in the parser's error text; if
    // there is none, the whole text is used.
    static const QRegularExpression quoted(QStringLiteral("'([^']+)'"));
    const auto m = quoted.match(parser.errorText());
    return missingValue.arg(m.hasMatch() ? m.captured(1) : parser.errorText());
}

// Progress in steps of ten percent.
DatabaseBackup::Progress printProgress()
{
    // The state is held in a shared_ptr so that every copy of the returned callback shares one
    // last value.
    auto last = std::make_shared<int>(-1);
    return [last](int done, int total) {
        if (total <= 0)
            return;
        // For example, 37 done of 120 gives 3700 / 120 = 30, capped at 100 and rounded down to a
        // multiple of ten. The line prints only above the last printed step, and the start value
        // -1 lets 0% print once. A total of zero or less prints nothing.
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
        // The first argument that is not a window option means command-line mode. Only window
        // options, with their values, leave the choice to the windows; so does a value-taking
        // option at the end whose value is missing, because the jump ends the loop.
        const auto option = windowOptions().constFind(QString::fromLocal8Bit(argv[i]));
        if (option == windowOptions().constEnd())
            return true;
        i += option.value();
    }
    return false;
}

QString calledName(const QString &argv0)
{
    const QString name = QFileInfo(argv0).fileName();
    // An empty file name falls back to "Server".
    return name.isEmpty() ? QStringLiteral("Server") : name;
}

int run(const QStringList &arguments)
{
    // The data folder is the default of --path; --server defaults to "." and --size to "100".
    const QString dataFolder = Connection::dataFolder();
    const QString program = calledName(arguments.value(0));
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, helpOption);
    const QCommandLineOption version(QStringLiteral("version"), versionOption);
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
    const QList<QCommandLineOption> options{create, backup, to,   restore, as,
                                            server, path,   user, size,    help};
    parser.addOptions(options);
    // --version is accepted but left out of the list, so the usage text does not show it.
    parser.addOption(version);
    const QString usageLines = usageText(program, options);
    if (!parser.parse(arguments))
        return usage(parseProblem(parser), usageLines);
    if (parser.isSet(help)) {
        print(stdout, usageLines);
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, program + ' ' + QStringLiteral(QUENDAL_VERSION));
        return 0;
    }
    // Positional arguments are refused; every input comes through an option.
    if (!parser.positionalArguments().isEmpty())
        return usage(extraArguments + parser.positionalArguments().join(' '), usageLines);
    // Exactly one of the three commands must be given. The companion checks below then refuse a
    // missing --to or --as, and --to, --as or --size given alongside the wrong command.
    const int commands =
        int(parser.isSet(create)) + int(parser.isSet(backup)) + int(parser.isSet(restore));
    if (commands != 1)
        return usage(oneCommand, usageLines);
    if (parser.isSet(backup) && parser.value(to).isEmpty())
        return usage(missingTo, usageLines);
    if (parser.isSet(restore) && parser.value(as).isEmpty())
        return usage(missingAs, usageLines);
    if (parser.isSet(to) && !parser.isSet(backup))
        return usage(misplaced.arg(QStringLiteral("--to"), QStringLiteral("--backup")),
                     usageLines);
    if (parser.isSet(as) && !parser.isSet(restore))
        return usage(misplaced.arg(QStringLiteral("--as"), QStringLiteral("--restore")),
                     usageLines);
    // isSet is true only when --size was typed, so its default of "100" does not trip this check.
    if (parser.isSet(size) && !parser.isSet(create))
        return usage(misplaced.arg(QStringLiteral("--size"), QStringLiteral("--create")),
                     usageLines);

    // On the command line a relative path means the working directory.
    QString folder = parser.value(path);
    // A relative folder becomes absolute against the working directory. An empty value stays
    // empty.
    if (!folder.isEmpty())
        folder = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    ServerLogin login{parser.value(server), parser.value(user), QString()};
    // The name checked and worked on is the new database for create and restore, and the source
    // for backup.
    const QString database = parser.isSet(restore)  ? parser.value(as)
                             : parser.isSet(backup) ? parser.value(backup)
                                                    : parser.value(create);
    // The backup's source is checked by the backup itself; the other two name a new
    // database and take the create window's checks.
    if (!parser.isSet(backup)) {
        // Failing this check exits with 2 before any connection is made.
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

    // The memo lines, less those that speak to a window.
    const auto addLine = [](const QString &line) {
        // Lines equal to these three texts are left out; every other line goes to stdout.
        if (line != DatabaseCreator::doneLine() && line != DatabaseCreator::serverNoteLine() &&
            line != DatabaseBackup::restoreDoneLine())
            print(stdout, line);
    };
    if (parser.isSet(create)) {
        DatabaseCreator creator(login);
        try {
            // A login failure exits with 1 before any work starts.
            creator.connect();
        } catch (const DbError &e) {
            print(stderr, e.message());
            return 1;
        }
        // The note is printed only when --path or --size was typed, and only after the server
        // login has succeeded.
        if (!login.embedded() && (parser.isSet(path) || parser.isSet(size)))
            print(stdout, serverIgnores);
        try {
            creator.create(database, folder, addLine);
        } catch (const DbError &e) {
            print(stderr, e.message());
            return 1;
        }
        // An embedded database is reported by its file path with native separators, and a server
        // database by host and name.
        print(stdout, login.embedded()
                          ? created.arg(QDir::toNativeSeparators(
                                DatabaseCreator::databaseFile(folder, database)))
                          : createdOnServer.arg(login.FServer.trimmed(), database));
        return 0;
    }

    DatabaseBackup worker(login);
    // The progress callback is installed before connect, so the work that follows reports every
    // ten percent.
    worker.setProgress(printProgress());
    try {
        // A backup reaches the database it copies; a restore makes a new one.
        worker.connect(parser.isSet(backup) ? database : QString());
    } catch (const DbError &e) {
        print(stderr, e.message());
        return 1;
    }
    try {
        if (parser.isSet(backup)) {
            // An embedded source is given as its file in the folder, and a server source by its
            // name.
            const QString source =
                login.embedded() ? DatabaseBackup::embeddedFile(database, folder) : database;
            // The backup file is resolved against the working directory, like --path.
            const QString file = QDir::current().absoluteFilePath(parser.value(to));
            worker.backup(source, file, false, addLine);
        } else {
            const QString file = QDir::current().absoluteFilePath(parser.value(restore));
            // restore answers a sentence of its own, which is printed on stdout.
            print(stdout, worker.restore(file, database, folder, addLine));
        }
    } catch (const DbError &e) {
        // Any DbError from the work exits with 1 and its message on stderr.
        print(stderr, e.message());
        return 1;
    }
    return 0;
}

} // namespace CommandLine
