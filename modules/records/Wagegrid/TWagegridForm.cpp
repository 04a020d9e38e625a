#include "TWagegridForm.h"

#include "KvCellFormat.h"
#include "KvStringGrid.h"
#include "Messages.h"
#include "PubUnitModule.h"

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

    // The filter bar is laid out as designed; it filters nothing.
    auto *filter = new QWidget(this);
    filter->setObjectName(QStringLiteral("FilterBar"));
    auto *fl = new QHBoxLayout(filter);
    fl->setContentsMargins(4, 2, 4, 2);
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
    Grid->setCol(4);
    loadGrid();
    // Typing starts in the first wage cell, not in the filter bar above it.
    Grid->setFocus();
}

void TWagegridForm::loadGrid()
{
    const QVector<WagePair> pairs = m_table.load();
    if (Grid->RowCount() < pairs.size() + 1)
        Grid->setRowCount(int(pairs.size()) + 1);
    for (int k = 0; k < pairs.size(); ++k) {
        const WagePair &p = pairs.at(k);
        Grid->setCells(0, k + 1, p.stepCode);
        Grid->setCells(1, k + 1, p.stepName);
        Grid->setCells(2, k + 1, p.materialCode);
        Grid->setCells(3, k + 1, p.materialName);
        Grid->setCells(4, k + 1, KvGeneralNumber(p.wage));
    }
}

void TWagegridForm::TbSaveClick()
{
    Grid->CommitEditor(); // the wage still being typed
    QVector<WageEntry> entries;
    entries.reserve(Grid->RowCount());
    for (int r = 1; r < Grid->RowCount(); ++r)
        entries.append({Grid->Cells(0, r), Grid->Cells(2, r), Grid->Cells(4, r)});
    if (m_table.save(entries))
        Messages::showMessage(QStringLiteral("保存成功！"), this);
    else
        Messages::showMessage(QStringLiteral("保存失败！"), this);
}

void TWagegridForm::TbExitClick()
{
    close();
}
