/*
 * Builds the report window's small modal dialogs in code and wires their buttons. The two print
 * dialogs share TPrintDialogBase, whose constructor lays out the printer, range, copies, scale and
 * odd/even controls and fills the printer list. Each subclass fills the range from the TFrmPrint
 * it was given, and its BtnOkClick turns the choices into a call of print, which builds a PrintJob
 * and hands it to that report. The direct-print dialog can also switch the report's layout before
 * printing. The layout-name and export-choice dialogs expose their controls and flags for the
 * opener to read once they close.
 */
#include "PrintDialogs.h"

#include "FileDialogs.h"
#include "Messages.h"
#include "Modal.h"
#include "NumberBox.h"
#include "Print.h"
#include "Printers.h"
#include "ReportError.h"
#include "ScreenFit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// File filter of the save dialog that asks for a file name when the chosen printer is the PDF one.
const QString PdfFilter = QStringLiteral("PDF文件 (*.pdf)");

QGroupBox *group(const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    return box;
}

// Every dialog here uses this font: 宋体 at 9 points.
QFont dialogFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    return font;
}

// "确定" ("BtnOk") and "取消" ("BtnCancel") at the right of a row under the dialog's controls.
std::pair<QPushButton *, QPushButton *> okCancelRow(QDialog *dialog, QVBoxLayout *main,
                                                    const QString &okText,
                                                    const QString &cancelText)
{
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(okText, dialog);
    ok->setObjectName(QStringLiteral("BtnOk"));
    auto *cancel = new QPushButton(cancelText, dialog);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    main->addLayout(buttons);
    return {ok, cancel};
}

} // namespace

// withWay decides the layout. With it, the dialog gains the layout box and loses "当前页", so exactly
// one of CmbWay and RdoCur is created and the other stays null.
TPrintDialogBase::TPrintDialogBase(TFrmPrint *report, bool withWay, QWidget *parent)
    : QDialog(parent), m_report(report)
{
    setWindowTitle(QStringLiteral("打印"));
    setFont(dialogFont());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto *main = new QVBoxLayout(this);

    auto *printerBox = group(QStringLiteral("打印机"), this);
    auto *printerRow = new QHBoxLayout(printerBox);
    printerRow->addWidget(new QLabel(QStringLiteral("名称(&N)："), printerBox));
    CmbPrintName = new QComboBox(printerBox);
    CmbPrintName->setObjectName(QStringLiteral("CmbPrintName"));
    printerRow->addWidget(CmbPrintName, 1);
    main->addWidget(printerBox);

    if (withWay) {
        auto *wayBox = group(QStringLiteral("打印方案"), this);
        auto *wayRow = new QHBoxLayout(wayBox);
        wayRow->addWidget(new QLabel(QStringLiteral("方案名称(&W)："), wayBox));
        CmbWay = new QComboBox(wayBox);
        CmbWay->setObjectName(QStringLiteral("CmbWay"));
        wayRow->addWidget(CmbWay, 1);
        main->addWidget(wayBox);
    }

    auto *middle = new QHBoxLayout;
    auto *rangeBox = group(QStringLiteral("打印范围"), this);
    auto *range = new QGridLayout(rangeBox);
    RdoAll = new QRadioButton(QStringLiteral("全部(&A)"), rangeBox);
    RdoAll->setObjectName(QStringLiteral("RdoAll"));
    RdoAll->setChecked(true);
    range->addWidget(RdoAll, 0, 0, 1, 4);
    // row counts the radio rows placed so far, so the From/To row sits under RdoGroup whether or
    // not RdoCur exists: row 2 without it, row 3 with it.
    int row = 1;
    if (!withWay) {
        RdoCur = new QRadioButton(QStringLiteral("当前页(&E)"), rangeBox);
        RdoCur->setObjectName(QStringLiteral("RdoCur"));
        range->addWidget(RdoCur, row++, 0, 1, 4);
    }
    RdoGroup = new QRadioButton(QStringLiteral("页码范围(&G)"), rangeBox);
    RdoGroup->setObjectName(QStringLiteral("RdoGroup"));
    range->addWidget(RdoGroup, row++, 0, 1, 4);
    // One validator serves both edits and admits only digits, including the empty text, which
    // toInt turns into 0 and rangeValid then rejects.
    auto *digits =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    EdtFrom = new QLineEdit(rangeBox);
    EdtFrom->setObjectName(QStringLiteral("EdtFrom"));
    EdtFrom->setValidator(digits);
    EdtTo = new QLineEdit(rangeBox);
    EdtTo->setObjectName(QStringLiteral("EdtTo"));
    EdtTo->setValidator(digits);
    range->addWidget(new QLabel(QStringLiteral("从"), rangeBox), row, 0);
    range->addWidget(EdtFrom, row, 1);
    range->addWidget(new QLabel(QStringLiteral("到"), rangeBox), row, 2);
    range->addWidget(EdtTo, row, 3);
    middle->addWidget(rangeBox);

    auto *right = new QVBoxLayout;
    auto *copiesBox = group(QStringLiteral("份数"), this);
    auto *copiesRow = new QHBoxLayout(copiesBox);
    copiesRow->addWidget(new QLabel(QStringLiteral("份数(&C)："), copiesBox));
    EdtCopies = new NumberBox(QStringLiteral("EdtCopies"), 1, 100, 1, copiesBox);
    copiesRow->addWidget(EdtCopies);
    right->addWidget(copiesBox);
    auto *scaleBox = group(QStringLiteral("缩放"), this);
    auto *scaleRow = new QHBoxLayout(scaleBox);
    scaleRow->addWidget(new QLabel(QStringLiteral("打印比例(&Z)："), scaleBox));
    EdtScale = new NumberBox(QStringLiteral("EdtScale"), 1, 1000, 100, scaleBox);
    scaleRow->addWidget(EdtScale);
    scaleRow->addWidget(new QLabel(QStringLiteral("%"), scaleBox));
    right->addWidget(scaleBox);
    middle->addLayout(right);
    main->addLayout(middle);

    auto *bottom = new QHBoxLayout;
    auto *contentBox = group(QStringLiteral("内容"), this);
    auto *contentRow = new QHBoxLayout(contentBox);
    contentRow->addWidget(new QLabel(QStringLiteral("打印(&R)："), contentBox));
    CmbPrint = new QComboBox(contentBox);
    CmbPrint->setObjectName(QStringLiteral("CmbPrint"));
    CmbPrint->addItems(
        {QStringLiteral("所选页面"), QStringLiteral("奇数页"), QStringLiteral("偶数页")});
    contentRow->addWidget(CmbPrint, 1);
    bottom->addWidget(contentBox, 1);
    BtnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    bottom->addWidget(BtnOk);
    bottom->addWidget(BtnCancel);
    main->addLayout(bottom);

    // RdoCur is null in the direct-print dialog, hence the check. The direct call after the loop
    // sets the starting state: since RdoAll starts checked, the From/To edits are disabled.
    for (QRadioButton *b : {RdoAll, RdoCur, RdoGroup})
        if (b)
            connect(b, &QRadioButton::toggled, this, &TPrintDialogBase::rangeChosen);
    rangeChosen();
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    THPrinter printers;
    CmbPrintName->addItems(printers.Printers());
    try {
        CmbPrintName->setCurrentIndex(printers.PrinterIndex());
    } catch (const EHPrinter &) {
        CmbPrintName->setCurrentIndex(0); // no default printer: the first one is offered
    }
}

// Centring runs each time the dialog is shown, after the base class's own show handling.
void TPrintDialogBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ScreenFit::centre(this);
}

void TPrintDialogBase::rangeChosen()
{
    const bool on = RdoGroup->isChecked();
    EdtFrom->setEnabled(on);
    EdtTo->setEnabled(on);
}

// Only the page-range choice is checked. With PageCount 5, the range 2 to 7 fails on to<=count and
// 4 to 3 fails on to>=from. With no pages every range fails, since from>=1 and to<=0 cannot both
// hold.
bool TPrintDialogBase::rangeValid()
{
    if (!RdoGroup->isChecked())
        return true;
    const int from = EdtFrom->text().toInt();
    const int to = EdtTo->text().toInt();
    const int count = m_report->PageCount();
    if (from >= 1 && to <= count && to >= from)
        return true;
    const QString lead =
        CmbWay ? QStringLiteral("页码范围必须在1~")
               : QStringLiteral("页码范围必须在") + QStringLiteral("1") + QStringLiteral("~");
    Messages::messageBox(lead + QString::number(count) +
                             QStringLiteral("之间，并且终止页码大于等于开始页码。"),
                         windowTitle(), Messages::MbOk, Messages::IconInformation, this);
    return false;
}

// Copies, the CmbPrint index (0 selected pages, 1 odd, 2 even), the scale in percent and the
// printer name all go into the job.
void TPrintDialogBase::print(int from, int to, const QString &wayName)
{
    PrintJob job;
    job.FromPage = from;
    job.ToPage = to;
    job.Copies = EdtCopies->value();
    job.Kind = CmbPrint->currentIndex();
    job.Scale = EdtScale->value();
    job.PrinterName = CmbPrintName->currentText();
    if (job.PrinterName == THPrinter::PdfPrinterName) {
        // No printer: the pages go into a PDF file the user names; cancelling prints nothing
        // and leaves the dialog open.
        job.OutputFile = FileDialogs::getSaveFileName(PdfFilter, QStringLiteral("pdf"), this,
                                                      PageEngine::proposedPdfFile());
        if (job.OutputFile.isEmpty())
            return;
    }
    // The layout is switched only when the named entry exists and differs from the current one, so
    // an unchanged choice causes no reload. An empty name, as the print dialog passes, keeps the
    // current layout.
    try {
        if (!wayName.isEmpty() && m_report->wayNames().contains(wayName) &&
            m_report->wayNames().indexOf(wayName) != m_report->wayIndex())
            m_report->selectWay(int(m_report->wayNames().indexOf(wayName)));
        m_report->printReport(job);
    } catch (const ReportError &e) {
        Messages::showError(e.message(), this);
        return;
    } catch (const EHPrinter &e) {
        Messages::showError(e.message(), this);
        return;
    } catch (const std::exception &e) {
        Messages::showError(QString::fromUtf8(e.what()), this);
        return;
    }
    accept();
}

TFrmBeginPrint::TFrmBeginPrint(TFrmPrint *report, QWidget *parent)
    : TPrintDialogBase(report, false, parent)
{
    setObjectName(QStringLiteral("FrmBeginPrint"));
    EdtFrom->setText(QStringLiteral("1"));
    EdtTo->setText(QString::number(report->PageCount()));
}

void TFrmBeginPrint::BtnOkClick()
{
    if (!rangeValid())
        return;
    // from and to start as the whole report, 1 to PageCount.
    int from = 1, to = m_report->PageCount();
    if (RdoCur->isChecked()) {
        from = to = m_report->CurPage();
    } else if (RdoGroup->isChecked()) {
        from = EdtFrom->text().toInt();
        to = EdtTo->text().toInt();
    }
    // With 0 pages and "全部" chosen, from is 1 and to is 0, so the dialog closes as cancelled.
    if (from > to)
        return reject(); // nothing to print (a report without pages)
    print(from, to, QString());
}

TFrmOnlyPrint::TFrmOnlyPrint(TFrmPrint *report, QWidget *parent)
    : TPrintDialogBase(report, true, parent)
{
    setObjectName(QStringLiteral("FrmOnlyPrint"));
    CmbWay->addItems(report->wayNames());
    CmbWay->setCurrentIndex(report->wayIndex());
    // The pages are counted before EdtTo is filled, so it holds the count of the layout that
    // CmbWay shows.
    report->CalcPageCount();
    EdtFrom->setText(QStringLiteral("1"));
    EdtTo->setText(QString::number(report->PageCount()));
    // activated fires only on a user's choice, so the setCurrentIndex above loads no layout.
    connect(CmbWay, &QComboBox::activated, this, &TFrmOnlyPrint::CmbWayClick);
}

// A failed load is shown, but the count and range are still refreshed, so the From/To texts match
// whatever layout the report now holds.
void TFrmOnlyPrint::CmbWayClick(int index)
{
    try {
        m_report->selectWay(index);
    } catch (const std::exception &e) {
        const auto *known = dynamic_cast<const ReportError *>(&e);
        Messages::showError(known ? known->message() : QString::fromUtf8(e.what()), this);
    }
    m_report->CalcPageCount();
    EdtFrom->setText(QStringLiteral("1"));
    EdtTo->setText(QString::number(m_report->PageCount()));
}

void TFrmOnlyPrint::BtnOkClick()
{
    if (!rangeValid())
        return;
    // "全部" sends 0 to 0 rather than 1 to PageCount, while the page-range choice sends the typed
    // numbers. Both pass the box's layout name so print can switch to it.
    if (RdoAll->isChecked())
        print(0, 0, CmbWay->currentText());
    else
        print(EdtFrom->text().toInt(), EdtTo->text().toInt(), CmbWay->currentText());
}

TFrmPrintSaveWay::TFrmPrintSaveWay(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmPrintSaveWay"));
    setWindowTitle(QStringLiteral("保存方案"));
    setFont(dialogFont());
    auto *main = new QVBoxLayout(this);
    main->addWidget(new QLabel(QStringLiteral("请输入方案名称："), this));
    CmbWay = new QComboBox(this);
    CmbWay->setObjectName(QStringLiteral("CmbWay"));
    // Editable so that a new name can be typed. NoInsert keeps a typed name out of the entry list,
    // leaving it only in the edit text.
    CmbWay->setEditable(true);
    CmbWay->setInsertPolicy(QComboBox::NoInsert);
    main->addWidget(CmbWay);
    const auto [ok, cancel] =
        okCancelRow(this, main, QStringLiteral("确定"), QStringLiteral("取消"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmOutWaySelect::TFrmOutWaySelect(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmOutWaySelect"));
    setWindowTitle(QStringLiteral("导出方案选择"));
    setFont(dialogFont());
    auto *main = new QVBoxLayout(this);
    LstWay = new QListWidget(this);
    LstWay->setObjectName(QStringLiteral("LstWay"));
    main->addWidget(LstWay);
    const auto [ok, cancel] =
        okCancelRow(this, main, QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));
    connect(ok, &QPushButton::clicked, this, &TFrmOutWaySelect::BtnOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Gathers the texts of the checked entries in list order and skips unchecked ones.
QStringList TFrmOutWaySelect::checkedWays() const
{
    QStringList names;
    for (int i = 0; i < LstWay->count(); ++i)
        if (LstWay->item(i)->checkState() == Qt::Checked)
            names << LstWay->item(i)->text();
    return names;
}

void TFrmOutWaySelect::BtnOkClick()
{
    // At least one layout must be checked. OK is set only on this path, just before accept.
    if (checkedWays().isEmpty()) {
        Messages::messageBox(QStringLiteral("至少有一个方案被选择！"), windowTitle(),
                             Messages::MbOk, Messages::IconInformation, this);
        return;
    }
    OK = true;
    accept();
}
