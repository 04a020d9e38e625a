/*
 * Builds the wage table window and keeps every step and material pair in memory while the grid
 * shows only the filtered ones. loadGrid fills m_rows from WageTable. ApplyFilter chooses which of
 * those rows appear, records in m_listed which row each grid row shows, and writes them into the
 * grid. takeTyped copies the wage cells back into m_rows, so it runs before any refilter, print or
 * save. Saving sends every pair, hidden ones included, and printing sends only the listed ones.
 */
#include "TWagegridForm.h"

#include "KvCellFormat.h"
#include "KvInplaceEdit.h"
#include "KvStringGrid.h"
#include "Messages.h"
#include "Modal.h"
#include "PubSelectCl.h"
#include "PubSelectGx.h"
#include "PubUnitModule.h"
#include "RecordsForm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString ModuleName = QStringLiteral("工资对照表");
}

TWagegridForm::TWagegridForm(Connection &conn, const QString &operatorCode, QWidget *parent)
    : QWidget(parent), m_conn(conn), m_operatorCode(operatorCode), m_table(conn)
{
    setAttribute(Qt::WA_DeleteOnClose); // FormClose: the window frees itself
    setWindowTitle(ModuleName);
    setFont(QFont(QStringLiteral("宋体"), 9));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    ToolBar = new QToolBar(QStringLiteral("主工具栏"), this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    // Returns the new action so each Tb member can be set from it; a tooltip is set only when a
    // hint is given.
    auto add = [this](const char *name, const QString &caption, const QString &hint = {}) {
        QAction *a = ToolBar->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!hint.isEmpty())
            a->setToolTip(hint);
        return a;
    };
    TbSave = add("TbSave", QStringLiteral("保存"));
    TbOption = add("TbOption", QStringLiteral("选项"), QStringLiteral("打印选项"));
    TbColWidth = add("TbColWidth", QStringLiteral("列宽"));
    TbRefresh = add("TbRefresh", QStringLiteral("刷新"), QStringLiteral("刷新"));
    TbPreview = add("TbPreview", QStringLiteral("预览"));
    TbPrint = add("TbPrint", QStringLiteral("打印"));
    ToolBar->addSeparator();
    TbHelp = add("TbHelp", QStringLiteral("帮助"));
    TbExit = add("TbExit", QStringLiteral("退出"));
    connect(TbSave, &QAction::triggered, this, [this] { TbSaveClick(); });
    connect(TbExit, &QAction::triggered, this, [this] { TbExitClick(); });
    connect(TbPreview, &QAction::triggered, this, [this] { TbPreviewClick(); });
    connect(TbPrint, &QAction::triggered, this, [this] { TbPrintClick(); });

    // The filter bar: material and step codes, each with its picker.
    auto *filter = new QWidget(this);
    filter->setObjectName(QStringLiteral("FilterBar"));
    auto *fl = new QHBoxLayout(filter);
    fl->setContentsMargins(4, 2, 4, 2);
    // The edit and button are taken by reference so that the lambda sets the member pointers
    // themselves.
    auto field = [&](const QString &label, const char *edit, const char *button, QLineEdit *&e,
                     QPushButton *&b) {
        fl->addWidget(new QLabel(label, filter));
        e = new QLineEdit(filter);
        e->setObjectName(QString::fromLatin1(edit));
        e->setFixedWidth(100);
        fl->addWidget(e);
        b = new QPushButton(QStringLiteral("..."), filter);
        b->setObjectName(QString::fromLatin1(button));
        b->setFixedWidth(24);
        fl->addWidget(b);
    };
    field(QStringLiteral("材料编码："), "EdtClbm", "BtnClbm", EdtClbm, BtnClbm);
    field(QStringLiteral("工序编码："), "EdtGxbm", "BtnGxbm", EdtGxbm, BtnGxbm);
    fl->addStretch();
    // Each keystroke refilters at once, and takeTyped inside ApplyFilter keeps wages typed into
    // rows that the new filter hides.
    connect(EdtClbm, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    connect(EdtGxbm, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    connect(EdtClbm, &QLineEdit::returnPressed, this, [this] { FilterEntered(); });
    connect(EdtGxbm, &QLineEdit::returnPressed, this, [this] { FilterEntered(); });
    connect(BtnClbm, &QPushButton::clicked, this, [this] { BtnClbmClick(); });
    connect(BtnGxbm, &QPushButton::clicked, this, [this] { BtnGxbmClick(); });

    Grid = new TKvStringGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setColCount(5);
    Grid->setFixedRows(1);
    Grid->setFixedCols(0);
    Grid->setDefaultRowHeight(20);
    Grid->setOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing |
                     goEditing | goAlwaysShowEditor);
    const int widths[] = {85, 145, 116, 134, 79};
    for (int c = 0; c < 5; ++c)
        Grid->setColWidths(c, widths[c]);
    Grid->setGrid3D(false);
    Grid->setLineColor(KvColor::clGreen);
    Grid->setReverseLineColor(KvColor::clNavy);
    Grid->setHighLightBackColor(KvColor::clHighlight);
    Grid->setHighLightTextColor(KvColor::clHighlightText);
    Grid->setHCol({QStringLiteral("工序编码"), QStringLiteral("工序名称"),
                   QStringLiteral("材料编码"), QStringLiteral("材料名称"),
                   QStringLiteral("工资单价")});
    Grid->setColProperty({"S", "S", "S", "S", "2"});
    // Every other column refuses selection, so the in-place editor only ever opens on a wage.
    Grid->OnSelectCell = [](QObject *, int col, int, bool &canSelect) {
        canSelect = col == 4; // only the wage can be selected, and so edited
    };
    Grid->OnGetAlignment = [](QObject *, int row, int col, TAlignment &a) {
        a = row == 0 ? taCenter : col == 4 ? taRightJustify : taLeftJustify;
    };

    GridPrint = new TKvStringGrid(this);
    GridPrint->setObjectName(QStringLiteral("GridPrint"));
    GridPrint->setVisible(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(filter);
    layout->addWidget(Grid, 1);
}

// FormShow runs on the first show only; m_shown is set first, so a throw does not make a later
// show run it again, and the error is shown instead of leaving the event handler.
void TWagegridForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        try {
            FormShow();
        } catch (const std::exception &e) {
            Messages::showError(QString::fromUtf8(e.what()), this);
        }
    }
}

void TWagegridForm::FormShow()
{
    WriteWorkLog(m_conn, m_operatorCode, ModuleName, QStringLiteral("进入工资对照表模块"));
    // The client places the window; from then on its frame does not resize it, and it
    // offers only the system menu.
    setFixedSize(size());
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        const bool visible = sub->isVisible();
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        if (visible) // new flags hide a window
            sub->show();
    }
    // The current column is set to the wage before filling, so the editor that reloads on the
    // current cell opens on a wage.
    Grid->setCol(4);
    loadGrid();
    // Typing starts in the first wage cell, not in the filter bar above it, and replaces
    // the wage shown there.
    Grid->setFocus();
    if (Grid->EditingActive() && Grid->InplaceEditor())
        Grid->InplaceEditor()->selectAll();
}

void TWagegridForm::loadGrid()
{
    // Pairs come ordered by step code, and each wage is stored as its display text so that Row
    // holds exactly what the cell shows.
    const QVector<WagePair> pairs = m_table.load();
    m_rows.clear();
    m_rows.reserve(pairs.size());
    for (const WagePair &p : pairs)
        m_rows.append({p.stepCode, p.stepName, p.materialCode, p.materialName,
                       KvGeneralNumber(p.wage)});
    // m_listed is emptied first because ApplyFilter begins with takeTyped, which would otherwise
    // copy the old grid's wages into the newly loaded rows by the old listing.
    m_listed.clear();
    ApplyFilter();
}

void TWagegridForm::takeTyped()
{
    // Grid row k + 1 shows m_rows[m_listed[k]], so this must run before m_listed is rebuilt, or
    // wages land in the wrong pairs.
    Grid->CommitEditor(); // the wage still being typed
    for (int k = 0; k < m_listed.size(); ++k)
        m_rows[m_listed.at(k)].wage = Grid->Cells(4, k + 1);
}

void TWagegridForm::ApplyFilter()
{
    takeTyped();
    const QString material = EdtClbm->text();
    const QString step = EdtGxbm->text();
    m_listed.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row &r = m_rows.at(i);
        // An empty box filters nothing (a null code never "starts with" an empty text).
        if ((material.isEmpty() || r.materialCode.startsWith(material, Qt::CaseInsensitive)) &&
            (step.isEmpty() || r.stepCode.startsWith(step, Qt::CaseInsensitive)))
            m_listed.append(i);
    }
    // The grid holds the listed rows and one empty row when none is listed.
    const int rows = int(m_listed.size()) + 1;
    // Rows past the new count are blanked before the grid shrinks; for example, with 3 pairs
    // listed on a 10-row grid, rows 4 to 9 are emptied.
    for (int r = rows; r < Grid->RowCount(); ++r)
        for (int c = 0; c < 5; ++c)
            Grid->setCells(c, r, QString());
    // With nothing listed, rows is 1 and the grid keeps 2 rows: the header and one empty row,
    // which stays editable.
    Grid->setRowCount(std::max(rows, 2));
    for (int k = 0; k < m_listed.size(); ++k) {
        const Row &p = m_rows.at(m_listed.at(k));
        Grid->setCells(0, k + 1, p.stepCode);
        Grid->setCells(1, k + 1, p.stepName);
        Grid->setCells(2, k + 1, p.materialCode);
        Grid->setCells(3, k + 1, p.materialName);
        Grid->setCells(4, k + 1, p.wage);
    }
    if (m_listed.isEmpty())
        for (int c = 0; c < 5; ++c)
            Grid->setCells(c, 1, QString());
    // (Each write to the current cell reloads the editor there, its text selected.)
}

void TWagegridForm::FilterEntered()
{
    ApplyFilter();
    // The keys go on in the first wage cell, its wage selected, not in the filter box.
    Grid->setRow(Grid->FixedRows());
    Grid->setCol(4);
    Grid->setFocus();
}

void TWagegridForm::BtnClbmClick()
{
    TFrmPubSelectCl picker(this);
    picker.SetConn(m_conn);
    Modal::exec(picker);
    QString code, mnemonic, name;
    // A picked code goes into the box, and textChanged then refilters; if nothing is picked, the
    // box keeps its text.
    if (picker.GetSelected(code, mnemonic, name) == 1)
        EdtClbm->setText(code);
}

void TWagegridForm::BtnGxbmClick()
{
    TFrmPubSelectGx picker(this);
    picker.SetConn(m_conn);
    Modal::exec(picker);
    QString code, mnemonic, name;
    if (picker.GetSelected(code, mnemonic, name) == 1)
        EdtGxbm->setText(code);
}

void TWagegridForm::PrintGrid(bool preview)
{
    try {
        // Takes the wage being typed first, so the printout matches what is on screen.
        takeTyped();
        // The printed date is read from the server, not from this workstation.
        RecordsPrint list = recordsPrintFrame(
            ModuleName, ModuleName, GetServerDate(m_conn).date().toString(QStringLiteral("yyyy-MM-dd")));
        for (int c = 0; c < 5; ++c) {
            list.captions << Grid->Cells(c, 0);
            list.widths << Grid->ColWidths(c);
        }
        // Only the listed rows are printed; pairs hidden by the filter are left out.
        for (int i : std::as_const(m_listed)) {
            const Row &r = m_rows.at(i);
            list.rows << QStringList{r.stepCode, r.stepName, r.materialCode, r.materialName, r.wage};
        }
        // An empty listing still prints one blank row of five cells.
        if (list.rows.isEmpty())
            list.rows << QStringList(QVector<QString>(5));
        // The hidden grid holds the list as the report window reads it.
        GridPrint->setColCount(5);
        GridPrint->setRowCount(int(list.rows.size()) + 1);
        for (int c = 0; c < 5; ++c) {
            GridPrint->setCells(c, 0, list.captions.at(c));
            for (int r = 0; r < list.rows.size(); ++r)
                GridPrint->setCells(c, r + 1, list.rows.at(r).at(c));
        }
        printRecordsList(list, preview, this);
    } catch (const std::exception &e) {
        Messages::showError(QString::fromUtf8(e.what()), this);
    }
}

void TWagegridForm::TbSaveClick()
{
    // All pairs are sent, filtered out or not, because WageTable::save makes the stored table
    // match the entries exactly and would drop any pair left out.
    takeTyped();
    QVector<WageEntry> entries;
    entries.reserve(m_rows.size());
    for (const Row &r : std::as_const(m_rows))
        entries.append({r.stepCode, r.materialCode, r.wage});
    // save returns false when a wage is not a valid number or when the transaction throws; in both
    // cases only the failure message is shown and m_rows is kept, so the user can correct the wage
    // and save again.
    if (m_table.save(entries))
        Messages::showMessage(QStringLiteral("保存成功！"), this);
    else
        Messages::showMessage(QStringLiteral("保存失败！"), this);
}

void TWagegridForm::TbExitClick()
{
    // WA_DeleteOnClose makes closing delete the window as well.
    close();
}
