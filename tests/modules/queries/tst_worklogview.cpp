#include "KvStringGrid.h"
#include "Messages.h"
#include "Modal.h"
#include "QueryFixture.h"
#include "QueryWindow.h"
#include "TWorklogviewForm.h"
#include "TestDb.h"

#include <QAction>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

namespace {

// The log window on a database whose log holds rows around 2026-11-13.
struct Window : QueryWindow
{
    Window(const QString &engine, const QString &operatorCode) : QueryWindow(engine)
    {
        QueryFixture::seedMasterData(db.conn());
        for (const auto &row :
             {QVariantList{"0001", "王五", "2026-11-12 23:59:59", "员工档案", "进入"},
              QVariantList{"0001", "王五", "2026-11-13 00:00:00", "员工档案", "进入员工档案模块"},
              QVariantList{"0000", "管理员", "2026-11-13 12:30:00", "员工退料单", "保存"},
              QVariantList{"0001", "王五", "2026-11-13 23:59:59", "材料档案", "进入"},
              QVariantList{"0001", "王五", "2026-11-14 00:00:00", "员工档案", "进入"}})
            db.conn().execute("insert into Tb_WorkLog (f_zybm,f_zymc,f_czsj,f_czmk,f_cznr) "
                              "values (?,?,?,?,?)",
                              row);
        show(new TWorklogviewForm(db.conn(), operatorCode));
    }

    void query(const QDate &from, const QDate &to)
    {
        form->DtDate1->setDate(from);
        form->DtDate2->setDate(to);
        form->TbSubQuery->click();
    }
    // The texts of column c, sorted.
    QStringList sortedColumn(int c) const
    {
        QStringList texts;
        for (int r = 1; r <= dataRows(); ++r)
            texts << form->Grid->Cells(c, r);
        texts.sort();
        return texts;
    }
    int logRows() { return QueryFixture::count(db.conn(), "select count(*) from Tb_WorkLog"); }
};

const QDate Nov13(2026, 11, 13);

} // namespace

class TstWorklogview : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->path()));
    }

    // One day from 00:00:00 to 23:59:59 holds both ends; times show in one form on both
    // engines; the last row stays blank; the opening wrote its own row.
    void oneDayIncludesBothEnds_data() { TestDatabase::addEngineRows(); }
    void oneDayIncludesBothEnds()
    {
        QUENDAL_ENGINE(e);
        Window w(e, "0001");
        QCOMPARE(w.logRows(), 6);
        QCOMPARE(QueryFixture::count(w.db.conn(),
                                     "select count(*) from Tb_WorkLog where f_czmk=? and f_cznr=?",
                                     {"操作日志", "进入操作日志查询模块"}),
                 1);
        QCOMPARE(w.form->DtTime1->time(), QTime(0, 0, 0));
        QCOMPARE(w.form->DtTime2->time(), QTime(23, 59, 59));
        QCOMPARE(w.form->Grid->RowCount(), 1);
        w.query(Nov13, Nov13);
        QVERIFY2(w.messages.messages.isEmpty(), qPrintable(w.messages.texts().join('|')));
        QCOMPARE(w.sortedColumn(2), (QStringList{"2026-11-13 00:00:00", "2026-11-13 12:30:00",
                                                 "2026-11-13 23:59:59"}));
        const int last = w.form->Grid->RowCount() - 1;
        for (int c = 0; c < 5; ++c)
            QCOMPARE(w.form->Grid->Cells(c, last), QString());
        QCOMPARE(w.form->Grid->Cells(0, 0), QString("操作员编码"));

        // A start time after the end time on the same day lists nothing, silently.
        w.form->DtTime1->setTime(QTime(13, 0, 0));
        w.form->DtTime2->setTime(QTime(12, 0, 0));
        w.query(Nov13, Nov13);
        QVERIFY(w.messages.messages.isEmpty());
        QCOMPARE(w.dataRows(), 0);

        // The dates decide the order test, not the times.
        w.query(Nov13.addDays(1), Nov13);
        QCOMPARE(w.messages.texts(), QStringList{"起始日期必须小于等于结束日期！"});
    }

    // The three boxes are prefix tests; a typed quote is only a value.
    void simpleConditions_data()
    {
        addEngineBoxRows({{"module prefix", "Edtmodule", "员工", 4},
                          {"operator", "EdtZybm", "0000", 1},
                          {"content", "Edtcontent", "进入员工", 1},
                          {"quote", "Edtcontent", "' or '1'='1", 0}});
    }
    void simpleConditions()
    {
        QUENDAL_ENGINE(e);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(int, rows);
        Window w(e, "0001");
        w.form->edit(box)->setText(text);
        w.query(Nov13.addDays(-1), Nov13.addDays(1));
        QVERIFY2(w.messages.messages.isEmpty(), qPrintable(w.messages.texts().join('|')));
        QCOMPARE(w.dataRows(), rows);
    }

    // "清除" by an operator of type 1 is refused before anything is asked and deletes nothing.
    void clearIsForAdministrators_data() { TestDatabase::addEngineRows(); }
    void clearIsForAdministrators()
    {
        QUENDAL_ENGINE(e);
        Window w(e, "0001");
        w.messages.defaultAnswer = Messages::IdYes;
        w.form->TbClear->trigger();
        QCOMPARE(w.messages.texts(), QStringList{"只有系统管理员才能清除日志！"});
        QCOMPARE(w.logRows(), 6);
    }

    // An administrator's "清除" asks first; No keeps everything; Yes empties the log in one
    // transaction and leaves one row saying who cleared it and how many rows went. The grid
    // keeps the earlier result until the next query.
    void clearLeavesOneRow_data() { TestDatabase::addEngineRows(); }
    void clearLeavesOneRow()
    {
        QUENDAL_ENGINE(e);
        Window w(e, "0000");
        w.query(Nov13, Nov13);
        QCOMPARE(w.dataRows(), 3);

        w.messages.answers.enqueue(Messages::IdNo);
        w.form->TbClear->trigger();
        QCOMPARE(w.messages.texts(), QStringList{"是否真的清除所有日志？"});
        QCOMPARE(w.logRows(), 6);

        w.messages.clear();
        w.messages.answers.enqueue(Messages::IdYes);
        w.form->TbClear->trigger();
        QCOMPARE(w.messages.texts(), (QStringList{"是否真的清除所有日志？", "日志清理完毕！"}));
        QCOMPARE(w.logRows(), 1);
        Dataset ds = w.db.conn().query("select f_zybm,f_zymc,f_czmk,f_cznr from Tb_WorkLog");
        QCOMPARE(ds.asString("f_zybm"), QString("0000"));
        QCOMPARE(ds.asString("f_zymc"), QString("管理员"));
        QCOMPARE(ds.asString("f_czmk"), QString("操作日志"));
        QCOMPARE(ds.asString("f_cznr"), QString("清除操作日志，共删除6条"));
        QCOMPARE(w.dataRows(), 3);
        w.query(Nov13, Nov13);
        QCOMPARE(w.dataRows(), 0);
    }

    // The print table carries the log's own head line and feet.
    void printTable_data() { TestDatabase::addEngineRows(); }
    void printTable()
    {
        QUENDAL_ENGINE(e);
        Window w(e, "0001");
        w.query(Nov13, Nov13);
        w.form->PrintGrid(true);
        const QueryPrint p = w.form->printTable();
        QCOMPARE(p.heads.at(0).Text, QString("操作日志"));
        QCOMPARE(p.heads.at(1).Text,
                 QString("查询时间：从2026-11-13 00:00:00到2026-11-13 23:59:59"));
        QCOMPARE(p.heads.at(1).Align, int(AlignLeft));
        QVERIFY(p.foots.at(1).Text.startsWith("打印日期："));
        QCOMPARE(p.grid.rowCount(), 5);
    }

private:
    std::unique_ptr<QTemporaryDir> m_home;
};

QTEST_MAIN(TstWorklogview)
#include "tst_worklogview.moc"
