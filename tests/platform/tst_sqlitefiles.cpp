#include "Connection.h"
#include "FullDisk.h"
#include "PartFile.h"
#include "SqliteBackup.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

int modeOf(const QString &path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot,
                                  QDir::Name);
}

ServerConfig fileConfig(const QString &file)
{
    return {QStringLiteral("."), file, {}, {}};
}

// A database of a few megabytes, so that a copy takes many steps.
void makeBulk(const QString &file)
{
    Connection c;
    c.open(fileConfig(file), Connection::OpenMode::CreateNew);
    c.execute("create table bulk (t text)");
    c.execute("create table a (k text)");
    c.execute("create table b (k text)");
    Transaction t(c);
    for (int i = 0; i < 4000; ++i)
        c.execute("insert into bulk values (?)", {QString(1000, QChar('a' + i % 26))});
    t.commit();
}

void setAge(const QString &file, int seconds)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds),
                          QFileDevice::FileModificationTime));
}

void writeFile(const QString &file, const QByteArray &bytes = "x")
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// The embedded engine's files: the copy the month end and the tool make, the part files
// they write first, and who may read the files.
class TstSqliteFiles : public QObject
{
    Q_OBJECT
private slots:
    // Another connection commits after every step of the copy: the copy still ends, and
    // holds whole transactions only.
    void backupFinishesWhileAnotherConnectionCommits()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("source.db");
        makeBulk(source);
        Connection writer;
        writer.open(fileConfig(source));
        // Bounded: a copy that starts again at every commit ends only once the commits stop.
        const int most = 200;
        int steps = 0;
        QString writerError;
        const QString target = dir.filePath("copy.db");
        QString failure;
        try {
            BackupSqliteFile(source, target, [&](int, int) {
                if (++steps >= most)
                    return;
                try {
                    Transaction t(writer);
                    writer.execute("insert into a values (?)", {steps});
                    writer.execute("insert into b values (?)", {steps});
                    t.commit();
                } catch (const DbError &e) {
                    writerError = e.message();
                }
            });
        } catch (const DbError &e) {
            failure = e.message();
        }
        QCOMPARE(failure, QString());
        QCOMPARE(writerError, QString());
        QVERIFY2(steps < most, "the copy ended only when the commits stopped");
        QCOMPARE(writer.scalar("select count(*) from a").toInt(), steps);

        Connection copy;
        copy.open(fileConfig(target));
        QCOMPARE(copy.scalar("pragma integrity_check").toString(), QStringLiteral("ok"));
        QCOMPARE(copy.scalar("select count(*) from a").toInt(),
                 copy.scalar("select count(*) from b").toInt());
        QCOMPARE(copy.scalar("select count(*) from bulk").toInt(), 4000);
        // Only the copy and its source's files are left, the copy for its owner only.
        QCOMPARE(modeOf(target), 0600);
        for (const QString &name : entries(dir.path()))
            QVERIFY2(!name.contains(".part"), qPrintable(name));
    }

    // A copy that cannot be made says why in a sentence naming the file; nothing is left.
    void backupFailureSaysWhy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a file where the folder goes")
            << "file" << QStringList{QStringLiteral("备份"), QStringLiteral("不是文件夹")};
        QTest::newRow("full disk") << "full" << QStringList{QStringLiteral("磁盘空间不足")};
        QTest::newRow("missing source")
            << "source" << QStringList{QStringLiteral("无法读取数据库文件")};
    }
    void backupFailureSaysWhy()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QString source = dir.filePath("Quendal.db");
        makeBulk(source);
        const QString folder = dir.filePath(QStringLiteral("备份"));
        if (kind == "file")
            writeFile(folder);
        else
            QDir().mkpath(folder);
        if (kind == "source")
            source = dir.filePath("nosuch.db");
        const QString target = folder + QStringLiteral("/Quendal_202612.db");
        std::unique_ptr<FullDisk> full;
        if (kind == "full")
            full = std::make_unique<FullDisk>(folder);
        const QStringList before = entries(dir.path());
        try {
            BackupSqliteFile(source, target);
            QFAIL("copied");
        } catch (const DbError &e) {
            const QString named = kind == "source" ? source : target;
            QVERIFY2(e.message().contains(named), qPrintable(e.message()));
            for (const QString &text : expected)
                QVERIFY2(e.message().contains(text), qPrintable(e.message()));
            QVERIFY2(!e.message().contains("unable to open") &&
                         !e.message().contains("disk is full"),
                     qPrintable(e.message()));
        }
        full.reset();
        QCOMPARE(entries(dir.path()), before);
        if (kind != "file")
            QCOMPARE(entries(folder), QStringList());
    }

    // Part files of writers that are gone are removed by the next copy into the folder;
    // one still held, one just written and files not of this system stay.
    void staleParts()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("source.db");
        makeBulk(source);
        const QString folder = dir.filePath("copies");
        QDir().mkpath(folder);
        PartFile held(folder + "/other.db");
        setAge(held.path(), 3600);
        const QStringList stale{".quendal-AbC123.part", ".quendal-AbC123.part-journal",
                                ".quendal-Zz9999.part-journal"};
        const QStringList kept{".quendal-fresh1.part", "mine.part", ".quendal-x.part",
                               ".quendal-AbC1234.part", "keep.db"};
        for (const QString &name : stale + kept) {
            writeFile(folder + '/' + name);
            if (name != ".quendal-fresh1.part")
                setAge(folder + '/' + name, 3600);
        }
        BackupSqliteFile(source, folder + "/copy.db");
        QStringList expected = kept;
        expected << QFileInfo(held.path()).fileName() << "copy.db";
        expected.sort();
        QStringList found = entries(folder);
        found.sort();
        QCOMPARE(found, expected);
    }

    // The per-user data folder, the folders above it that are made with it, a database
    // made there and its journals are for their owner only; a database made elsewhere too.
    // A database of an earlier build, readable to all, is restricted when opened.
    void ownerOnlyFiles()
    {
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("share/deeper")));
        const QString folder = Connection::dataFolder();
        QVERIFY(folder.startsWith(home.path()));
        {
            Connection c;
            c.open(fileConfig("Quendal"), Connection::OpenMode::CreateNew);
            c.execute("create table t (x)");
            c.execute("insert into t values (1)");
            for (const char *suffix : {"", "-wal", "-shm"})
                QCOMPARE(modeOf(folder + "/Quendal.db" + suffix), 0600);
        }
        for (QString f = folder; f != home.path(); f = QFileInfo(f).absolutePath())
            QCOMPARE(modeOf(f), 0700);

        const QString elsewhere = home.filePath("other.db");
        {
            Connection c;
            c.open(fileConfig(elsewhere), Connection::OpenMode::CreateNew);
        }
        QCOMPARE(modeOf(elsewhere), 0600);

        ::chmod(QFile::encodeName(folder).constData(), 0755);
        ::chmod(QFile::encodeName(folder + "/Quendal.db").constData(), 0644);
        {
            Connection c;
            c.open(fileConfig("Quendal"));
            QCOMPARE(c.scalar("select x from t").toInt(), 1);
        }
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(folder + "/Quendal.db"), 0600);
        qunsetenv("XDG_DATA_HOME");
    }
};

QTEST_GUILESS_MAIN(TstSqliteFiles)
#include "tst_sqlitefiles.moc"
