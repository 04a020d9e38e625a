// The records windows' "预览" and "打印" through the report window: the materials list printed
// into a PDF file with its title and only its visible columns, the permission codes previewed
// in the full edition, the process steps previewed in the second edition.
#include "FileDialogs.h"
#include "Print.h"
#include "PrintDialogs.h"
#include "Printers.h"
#include "RecordsFixture.h"
#include "Registry.h"
#include "TMatbookform.h"
#include "TPermbookform.h"
#include "TStepbookform.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// What the preview showed: the report window's edition, mode, module, lines and columns.
struct Preview
{
    QString className;
    ReportEdition edition = ReportEdition::Full;
    int mode = -1;
    QString module;
    QStringList heads;
    QStringList captions;
    QVector<double> widths;
    int pages = 0;
};

Preview capture(QDialog *d)
{
    Preview p;
    p.className = QString::fromLatin1(d->metaObject()->className());
    if (auto *report = qobject_cast<TFrmPrint *>(d)) {
        p.edition = report->edition();
        p.mode = report->engine().mode();
        p.module = report->ModuleName;
        for (const HeadRec &h : report->reportLayout().heads)
            p.heads << h.Text;
        for (const TableColRec &c : report->cols()) {
            p.captions << c.Caption;
            p.widths << c.Width;
        }
        p.pages = report->PageCount();
    }
    d->reject();
    return p;
}

} // namespace

class TstRecordsPrint : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QString documents() const { return m_home.filePath(QStringLiteral("Documents")); }

private slots:
    void initTestCase()
    {
        // Layout file, column options and printed files stay in a home of the test's own.
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral(".config")).toUtf8());
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral(".local/share")).toUtf8());
    }

    // "打印" of the materials window: the direct-print dialog prints the list into a PDF file
    // that holds the title and the visible columns, and not the column hidden in the options.
    void materialsPrintToPdf_data() { TestDatabase::addEngineRows(); }
    void materialsPrintToPdf()
    {
        QUENDAL_ENGINE(e);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("poppler-utils (pdftotext) is not installed");
        if (!THPrinter().Printers().contains(THPrinter::PdfPrinterName))
            QSKIP("a system printer is installed; this test prints only into PDF files");
        TestDatabase db(e);
        RecordsFixture::seed(db.conn());
        RecordsFixture::clearOptions(QStringLiteral("材料档案"));
        Registry(QStringLiteral("Software\\Zorrel\\PubOption\\材料档案"))
            .writeInteger(QStringLiteral("助记符"), 0);
        QDir(documents()).removeRecursively();

        MessageHook messages;
        FileDialogHook pdf; // the PDF file is named in the documents folder
        pdf.answers << documents() + QStringLiteral("/材料档案.pdf");
        StrictModal modal;
        QString module;
        modal.handler = [&](QDialog *d) {
            auto *print = qobject_cast<TFrmOnlyPrint *>(d);
            if (!print) {
                d->reject();
                return d->result();
            }
            module = static_cast<TFrmPrint *>(print->parent())->ModuleName;
            print->BtnOk->click();
            return d->result();
        };
        auto *frm = new TMatbookform(db.conn(), "0000");
        frm->show();
        frm->TbPrint->trigger();
        delete frm;
        RecordsFixture::clearOptions(QStringLiteral("材料档案"));

        QCOMPARE(modal.seen, QStringList{"TFrmOnlyPrint"});
        QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.texts().join('|')));
        QCOMPARE(module, QStringLiteral("材料档案"));
        const QStringList files =
            QDir(documents()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QString text = pdfText(QDir(documents()).filePath(files.first()));
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(text.contains(QStringLiteral("材料档案")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("打印日期:")));
        for (const char *caption : {"材料编码", "材料名称", "材料类型编码", "材料纯度", "备注"})
            QVERIFY2(text.contains(QString::fromUtf8(caption)), caption);
        QVERIFY(text.contains(QStringLiteral("金戒指")));
        QVERIFY(text.contains(QStringLiteral("足金")));
        QVERIFY(!text.contains(QStringLiteral("助记符")));
        QVERIFY(!text.contains(QStringLiteral("JJZ")));
        QVERIFY(text.contains(QStringLiteral("共1页第1页")));
    }

    // "预览" of the permission codes: the full edition, initialised with mode 1, under the
    // module "权限"; F8 reaches the same preview.
    void permissionsPreviewFullEdition_data() { TestDatabase::addEngineRows(); }
    void permissionsPreviewFullEdition()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        db.conn().execute("insert into tbQx (f_Qxbm,f_Qxmc,f_jb,f_mj) values ('01','系统',1,1)");
        MessageHook messages;
        StrictModal modal;
        QVector<Preview> shown;
        modal.handler = [&](QDialog *d) {
            shown << capture(d);
            return int(QDialog::Rejected);
        };
        auto *frm = new TPermbookform(db.conn(), "0000");
        frm->show();
        frm->TbPreview->trigger();
        QTest::keyClick(frm->TrVw, Qt::Key_F8);
        delete frm;

        QCOMPARE(shown.size(), 2);
        const Preview &p = shown.first();
        QCOMPARE(p.className, QStringLiteral("TFrmPrint"));
        QCOMPARE(p.edition, ReportEdition::Full);
        QCOMPARE(p.mode, 1);
        QCOMPARE(p.module, QStringLiteral("权限"));
        QCOMPARE(p.heads.value(0), QStringLiteral("权  限  档  案"));
        QVERIFY(p.heads.value(1).startsWith(QStringLiteral("打印日期:")));
        QCOMPARE(p.captions, (QStringList{"权限编码", "权限名称"}));
        QCOMPARE(p.pages, 1);
        QCOMPARE(shown.at(1).className, QStringLiteral("TFrmPrint"));
        QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.texts().join('|')));
    }

    // "预览" of the process steps (its own print list) in the second edition, with the column
    // hidden in its options at width 0.
    void stepsPreview_data() { TestDatabase::addEngineRows(); }
    void stepsPreview()
    {
        QUENDAL_ENGINE(e);
        TestDatabase db(e);
        db.conn().execute("insert into tbda_gx (f_gxbm, f_gxmc, f_zjf, f_shjsff, f_shl, f_gzdj, "
                          "f_bz) values ('0012', '抛光', 'PG', 1, 0.25, 1.5, '')");
        RecordsFixture::clearOptions(QStringLiteral("工序档案"));
        Registry(QStringLiteral("Software\\Zorrel\\PubOption\\工序档案"))
            .writeInteger(QStringLiteral("助记符"), 0);
        MessageHook messages;
        StrictModal modal;
        QVector<Preview> shown;
        modal.handler = [&](QDialog *d) {
            shown << capture(d);
            return int(QDialog::Rejected);
        };
        auto *frm = new TStepbookform(db.conn(), "0000");
        frm->show();
        frm->TbPreview->trigger();
        delete frm;
        RecordsFixture::clearOptions(QStringLiteral("工序档案"));

        QCOMPARE(shown.size(), 1);
        const Preview &p = shown.first();
        QCOMPARE(p.className, QStringLiteral("TFrmPrint"));
        QCOMPARE(p.edition, ReportEdition::Second);
        QCOMPARE(p.module, QStringLiteral("工序档案"));
        QCOMPARE(p.heads.value(0), QStringLiteral("工  序  档  案"));
        QCOMPARE(p.captions, (QStringList{"工序编码", "工序名称", "助记符", "损耗结算方式",
                                          "损耗率", "工资单价", "备注"}));
        QCOMPARE(p.widths.value(2), 0.0);
        QVERIFY(p.widths.value(0) > 0);
        QCOMPARE(p.pages, 1);
        QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.texts().join('|')));
    }
};

QTEST_MAIN(TstRecordsPrint)
#include "tst_recordsprint.moc"
