/*
 * Runs the query-conditions dialog: a scheme list on the left and, on the right, tabs for
 * condition rows, sort rows and column ticks, with combo boxes and a line edit laid over the
 * clicked grid cell. CurrentScheme gathers the grids and ticks into a PubQuery::Scheme, which
 * PubQuery::BuildQuery turns into the texts kept in m_condition and m_order, and which SaveWay and
 * ReadWay store and restore through m_conn. m_quiet stops editors from appearing while code
 * rewrites a grid. FormShow runs on every showing and FormClose on every close. Row 0 of each grid
 * holds captions and each grid keeps at least one data row.
 */
#include "PubQuery.h"

#include "ColumnOptions.h"
#include "Connection.h"
#include "Gbk.h"
#include "KvStringGrid.h"
#include "Messages.h"
#include "PubOptionList.h"
#include "Registry.h"
#include "ScreenFit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Column positions in the condition grid, following the captions given in the constructor: left
// bracket 0, field 1, condition 2, value 3, right bracket 4, connector 5.
const int ConFieldCol = 1;
const int ConConditionCol = 2;
const int ConValueCol = 3;
const int ConLogicCol = 5;

// The dialog's own state lives under this key, apart from the module's column options.
QString queryKeyPath(const QString &module)
{
    return QStringLiteral("Software\\Zorrel\\PubQuery\\") + module;
}

// Creates a grid with one caption row and one data row, no fixed columns, and widths taken by
// position from widths; columns without a width keep the grid's own.
TKvStringGrid *makeGrid(QWidget *parent, const char *name, const QStringList &captions,
                        const QVector<int> &widths)
{
    auto *grid = new TKvStringGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setColCount(int(captions.size()));
    grid->setFixedCols(0);
    // One caption row and one data row: the smallest grid the dialog keeps.
    grid->setRowCount(2);
    grid->setFixedRows(1);
    grid->setDefaultRowHeight(20);
    // Cells are written only through the dialog's own editors.
    grid->setOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
    grid->setColor(KvColor::clWhite);
    grid->setLineColor(KvColor::clGreen);
    grid->setReverseLineColor(KvColor::clNavy);
    grid->setHighLightBackColor(KvColor::clWindow);
    grid->setHighLightTextColor(KvColor::clWindowText);
    grid->setGrid3D(false);
    grid->setAlignment(taCenter);
    grid->setHCol(captions);
    for (int c = 0; c < widths.size(); ++c)
        grid->setColWidths(c, widths.at(c));
    return grid;
}

QComboBox *makeCombo(QWidget *parent, const char *name, const QStringList &items)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->addItems(items);
    // Editors start hidden and appear only over a clicked cell.
    combo->hide();
    return combo;
}

QToolBar *makeToolBar(QWidget *parent, const char *name)
{
    auto *bar = new QToolBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return bar;
}

QAction *toolAction(QToolBar *bar, const char *name, const QString &text, const QString &hint = {})
{
    QAction *a = bar->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        a->setToolTip(hint);
    return a;
}

// Blanks every data row, so that texts of dropped rows never show again.
void blankDataRows(TKvStringGrid *grid)
{
    // Starts at row 1, so the caption row stays.
    for (int r = 1; r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->setCells(c, r, QString());
}

void appendBlankRow(TKvStringGrid *grid)
{
    grid->setRowCount(grid->RowCount() + 1);
    const int r = grid->RowCount() - 1;
    for (int c = 0; c < grid->ColCount(); ++c)
        grid->setCells(c, r, QString());
}

QWidget *namedTab(const char *name)
{
    auto *tab = new QWidget;
    tab->setObjectName(QString::fromLatin1(name));
    return tab;
}

// A tab's tool bar over its grid or list, edge to edge.
void stackTab(QWidget *tab, QToolBar *bar, QWidget *content)
{
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(content);
}

// The conditions tab or the sort tab ("Tab" + name): "清除" and "删行" over its grid.
struct GridTab
{
    QWidget *tab;
    QAction *clear;
    QAction *remove;
    TKvStringGrid *grid;
};

GridTab gridTab(const char *name, const QString &clearHint, const QString &deleteHint,
                const QStringList &captions, const QVector<int> &widths)
{
    // Builds object names from the tab name: "Con" gives TabCon, ConToolBar, TbConClear,
    // TbConDelete and GridCon.
    const auto id = [name](const char *before, const char *after) -> QByteArray {
        return QByteArray(before) + name + after;
    };
    GridTab t;
    // constData is read before the temporary QByteArray ends with the full expression.
    t.tab = namedTab(id("Tab", "").constData());
    QToolBar *bar = makeToolBar(t.tab, id("", "ToolBar").constData());
    t.clear = toolAction(bar, id("Tb", "Clear").constData(), QStringLiteral("清除"), clearHint);
    t.remove = toolAction(bar, id("Tb", "Delete").constData(), QStringLiteral("删行"), deleteHint);
    t.grid = makeGrid(t.tab, id("Grid", "").constData(), captions, widths);
    stackTab(t.tab, bar, t.grid);
    return t;
}

} // namespace

// Builds the whole dialog; the in-cell editors come last so they can be filtered and wired, and
// the final loop filters every child widget that exists by then.
TFrmPubQuery::TFrmPubQuery(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FrmPubQuery"));
    setWindowTitle(QStringLiteral("查询"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    resize(680, 430);

    // Left: the scheme list.
    auto *left = new QFrame(this);
    left->setObjectName(QStringLiteral("PnlWay"));
    LblWay = new QLabel(QStringLiteral("方案列表"), left);
    LblWay->setObjectName(QStringLiteral("LblWay"));
    LvWay = new QListWidget(left);
    LvWay->setObjectName(QStringLiteral("LvWay"));
    LvWay->setToolTip(QStringLiteral("方案列表"));
    LvWay->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A style before any showing; FormShow replaces it with the stored one.
    PubOptionList::setStyle(LvWay, PubOptionList::vsIcon);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(2, 2, 2, 2);
    leftLayout->addWidget(LblWay);
    leftLayout->addWidget(LvWay);

    // Right: toolbar and tabs.
    auto *right = new QWidget(this);
    ToolBar = makeToolBar(right, "ToolBar");
    TbQuery = toolAction(ToolBar, "TbQuery", QStringLiteral("查询"));
    TbSave = toolAction(ToolBar, "TbSave", QStringLiteral("保存"));
    TbRead = toolAction(ToolBar, "TbRead", QStringLiteral("读取"));
    TbDelete = toolAction(ToolBar, "TbDelete", QStringLiteral("删除"));
    TbView = toolAction(ToolBar, "TbView", QStringLiteral("查看"));
    TbExit = toolAction(ToolBar, "TbExit", QStringLiteral("退出"));
    ChkOption = new QCheckBox(QStringLiteral("查询时更改选项"), ToolBar);
    ChkOption->setObjectName(QStringLiteral("ChkOption"));
    // FormShow replaces this with the stored value, which is unticked when none is stored.
    ChkOption->setChecked(true);
    ToolBar->addWidget(ChkOption);

    PageControl = new QTabWidget(right);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    GridTab con =
        gridTab("Con", QStringLiteral("清除条件项目"), QStringLiteral("删除选中的条件行"),
                {QStringLiteral("左括"), QStringLiteral("字段名称"), QStringLiteral("条件"),
                 QStringLiteral("取值"), QStringLiteral("右括"), QStringLiteral("逻辑")},
                {50, 130, 60, 160, 50, 60});
    TabCon = con.tab;
    TbConClear = con.clear;
    TbConDelete = con.remove;
    GridCon = con.grid;
    GridTab sort =
        gridTab("Sort", QStringLiteral("清除排序项目"), QStringLiteral("删除选中的排序行"),
                {QStringLiteral("字段名称"), QStringLiteral("排序方式")}, {160, 100});
    TabSort = sort.tab;
    TbSortClear = sort.clear;
    TbSortDelete = sort.remove;
    GridSort = sort.grid;

    TabOption = namedTab("TabOption");
    QToolBar *optionBar = makeToolBar(TabOption, "OptionToolBar");
    TbExecute = toolAction(optionBar, "TbExecute", QStringLiteral("执行"));
    TbSelectAll = toolAction(optionBar, "TbSelectAll", QStringLiteral("全选"),
                             QStringLiteral("选择所有的选项"));
    TbSelectNone = toolAction(optionBar, "TbSelectNone", QStringLiteral("全否"),
                              QStringLiteral("取消所有的选项"));
    TbStyle =
        toolAction(optionBar, "TbStyle", QStringLiteral("方式"), QStringLiteral("改变查看方式"));
    LvOption = new QListWidget(TabOption);
    LvOption->setObjectName(QStringLiteral("LvOption"));
    // The tick list starts in icon style, and no stored style is loaded for it.
    PubOptionList::setStyle(LvOption, PubOptionList::vsIcon);
    stackTab(TabOption, optionBar, LvOption);

    PageControl->addTab(TabCon, QStringLiteral("条件"));
    PageControl->addTab(TabSort, QStringLiteral("排序"));
    PageControl->addTab(TabOption, QStringLiteral("选项"));
    PageControl->setCurrentWidget(TabCon);

    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(ToolBar);
    rightLayout->addWidget(PageControl);

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->addWidget(left);
    Splitter->addWidget(right);
    // Only the right side grows when the dialog is resized.
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({150, 530});
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter);

    // In-cell editors over the grids' cells.
    QWidget *conArea = GridCon->viewport();
    CmbLeft = makeCombo(conArea, "CmbLeft", PubQuery::leftBrackets());
    CmbField = makeCombo(conArea, "CmbField", {});
    CmbCondition = makeCombo(conArea, "CmbCondition", PubQuery::conditions());
    EdtValue = new QLineEdit(conArea);
    EdtValue->setObjectName(QStringLiteral("EdtValue"));
    EdtValue->setMaxLength(50); // the width of a saved value
    EdtValue->hide();
    CmbRight = makeCombo(conArea, "CmbRight", PubQuery::rightBrackets());
    CmbLogic = makeCombo(conArea, "CmbLogic", PubQuery::logics());
    // Kept in column order: ShowEditor picks an editor by the current column's index, so this list
    // must match the six grid columns.
    m_conEditors = {CmbLeft, CmbField, CmbCondition, EdtValue, CmbRight, CmbLogic};
    QWidget *sortArea = GridSort->viewport();
    CmbCaption = makeCombo(sortArea, "CmbCaption", {});
    CmbSort = makeCombo(sortArea, "CmbSort", PubQuery::sortOrders());
    m_sortEditors = {CmbCaption, CmbSort};

    // All six condition editors hide on leaving through the event filter; only the combos write a
    // chosen item, while EdtValue writes every edit through ValueEdited.
    for (QWidget *editor : m_conEditors) {
        editor->installEventFilter(this);
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            connect(combo, &QComboBox::activated, this,
                    [this, combo](int index) { ConditionChosen(combo, index); });
    }
    for (QWidget *editor : m_sortEditors) {
        editor->installEventFilter(this);
        // Both sort editors are combos, so the cast holds.
        auto *combo = static_cast<QComboBox *>(editor);
        connect(combo, &QComboBox::activated, this,
                [this, combo](int index) { SortChosen(combo, index); });
    }
    connect(EdtValue, &QLineEdit::textEdited, this, &TFrmPubQuery::ValueEdited);
    // A click opens the editor of the clicked cell's column; see ShowEditor.
    GridCon->OnClick = [this](QObject *) { ShowConditionEditor(); };
    GridSort->OnClick = [this](QObject *) { ShowSortEditor(); };
    // An editor stays over its cell: scrolling the grid puts it away.
    GridCon->OnTopLeftChanged = [this](QObject *) { HideConditionEditors(); };
    GridSort->OnTopLeftChanged = [this](QObject *) { HideSortEditors(); };

    connect(TbQuery, &QAction::triggered, this, &TFrmPubQuery::RunQuery);
    connect(TbSave, &QAction::triggered, this, &TFrmPubQuery::SaveWay);
    connect(TbRead, &QAction::triggered, this, &TFrmPubQuery::ReadWay);
    connect(TbDelete, &QAction::triggered, this, &TFrmPubQuery::DeleteWay);
    connect(TbView, &QAction::triggered, this, [this] {
        PubOptionList::setStyle(LvWay, PubOptionList::nextStyle(PubOptionList::style(LvWay)));
    });
    connect(TbExit, &QAction::triggered, this, &QDialog::reject);
    // Double-clicking a scheme loads it, as "读取" does.
    connect(LvWay, &QListWidget::itemDoubleClicked, this, [this] { ReadWay(); });
    connect(TbConClear, &QAction::triggered, this, [this] { ClearGrid(GridCon); });
    connect(TbConDelete, &QAction::triggered, this, [this] { DeleteGridRow(GridCon); });
    connect(TbSortClear, &QAction::triggered, this, [this] { ClearGrid(GridSort); });
    connect(TbSortDelete, &QAction::triggered, this, [this] { DeleteGridRow(GridSort); });
    // Saves the ticks and accepts; with nothing ticked it warns and stays open.
    connect(TbExecute, &QAction::triggered, this, [this] {
        if (SaveOptions())
            accept();
    });
    connect(TbSelectAll, &QAction::triggered, this,
            [this] { PubOptionList::tickAll(LvOption, true); });
    connect(TbSelectNone, &QAction::triggered, this,
            [this] { PubOptionList::tickAll(LvOption, false); });
    connect(TbStyle, &QAction::triggered, this, [this] {
        PubOptionList::setStyle(LvOption, PubOptionList::nextStyle(PubOptionList::style(LvOption)));
    });

    // The form sees the keys first.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

TFrmPubQuery::~TFrmPubQuery() = default;

void TFrmPubQuery::AddField(const QString &Caption, const QString &FieldName, int FieldType)
{
    // The caption goes to both field combos and the tick list in the order of m_fields, which
    // BuildQuery receives.
    m_fields.append({Caption, FieldName, FieldType});
    CmbField->addItem(Caption);
    CmbCaption->addItem(Caption);
    PubOptionList::addItem(LvOption, Caption);
}

// ---- Showing and closing --------------------------------------------------------------

void TFrmPubQuery::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ScreenFit::centre(this);
    FormShow();
}

void TFrmPubQuery::FormShow()
{
    // Texts from an earlier showing are dropped first.
    m_condition.clear();
    m_order.clear();
    LvWay->clear();
    // Without a connection the scheme list stays empty.
    if (m_conn)
        LvWay->addItems(PubQuery::ListSchemes(*m_conn, m_moduleName));
    PubOptionList::loadTicks(LvOption, ColumnOptions(m_moduleName));
    const Registry key(queryKeyPath(m_moduleName));
    // A missing style reads 0, which setStyle shows as icon.
    PubOptionList::setStyle(LvWay, key.readInteger(QStringLiteral("KvPubQueryShowType"), 0));
    ChkOption->setChecked(key.readInteger(QStringLiteral("KvPubQueryOption"), 0) == 1);
}

void TFrmPubQuery::FormClose()
{
    Registry key(queryKeyPath(m_moduleName));
    // Written on every close, accept or reject, through done.
    key.writeInteger(QStringLiteral("KvPubQueryShowType"), PubOptionList::style(LvWay));
    key.writeInteger(QStringLiteral("KvPubQueryOption"), ChkOption->isChecked() ? 1 : 0);
}

void TFrmPubQuery::done(int result)
{
    FormClose();
    QDialog::done(result);
}

// ---- Keys -----------------------------------------------------------------------------

bool TFrmPubQuery::FormKeyDown(int key, Qt::KeyboardModifiers shift)
{
    if (key == Qt::Key_Escape) {
        reject();
        return true;
    }
    // Only Ctrl+Shift+F1 counts: masked to the four modifiers, they must equal exactly control
    // plus shift, so Alt or Meta held as well does not match.
    if (key == Qt::Key_F1 &&
        (shift & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier)) ==
            (Qt::ControlModifier | Qt::ShiftModifier)) {
        // The diagnostic key shows what a query would hand over, and hands over nothing.
        if (BuildQuery()) {
            Messages::showMessage(QStringLiteral("Sorvel提示") + QChar(u'\r') +
                                      QStringLiteral("条件：") + m_condition +
                                      QStringLiteral("   排序：") + m_order,
                                  this);
            m_condition.clear();
            m_order.clear();
        }
        // The key is consumed even when BuildQuery failed and showed its own message.
        return true;
    }
    return false;
}

bool TFrmPubQuery::eventFilter(QObject *watched, QEvent *event)
{
    // Every child is filtered, so FormKeyDown sees key presses before the focused widget does; a
    // key it handles goes no further.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (FormKeyDown(key->key(), key->modifiers()))
            return true;
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving an in-cell editor hides it (opening a drop-down's list is no leaving).
        auto *focus = static_cast<QFocusEvent *>(event);
        auto *editor = qobject_cast<QWidget *>(watched);
        if (focus->reason() != Qt::PopupFocusReason && editor &&
            (m_conEditors.contains(editor) || m_sortEditors.contains(editor)))
            editor->hide();
    }
    // Events not consumed above, focus-outs included, go on to their target.
    return QDialog::eventFilter(watched, event);
}

void TFrmPubQuery::keyPressEvent(QKeyEvent *event)
{
    // Keys that reach the dialog itself get the same handling.
    if (FormKeyDown(event->key(), event->modifiers()))
        return;
    QDialog::keyPressEvent(event);
}

// ---- In-cell editors ------------------------------------------------------------------

void TFrmPubQuery::HideConditionEditors()
{
    for (QWidget *editor : m_conEditors)
        editor->hide();
}

void TFrmPubQuery::HideSortEditors()
{
    for (QWidget *editor : m_sortEditors)
        editor->hide();
}

namespace {

// Shows `editor` over the cell with the cell's text and gives it the focus.
void showEditorAt(TKvStringGrid *grid, QWidget *editor, int col, int row)
{
    const QString text = grid->Cells(col, row);
    // A text that is not an item gives index -1, leaving the combo blank.
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
    else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(text);
    editor->setGeometry(grid->CellRect(col, row));
    editor->show();
    editor->raise();
    editor->setFocus();
}

} // namespace

void TFrmPubQuery::ShowConditionEditor()
{
    ShowEditor(GridCon, m_conEditors);
}

void TFrmPubQuery::ShowSortEditor()
{
    ShowEditor(GridSort, m_sortEditors);
}

void TFrmPubQuery::ShowEditor(TKvStringGrid *grid, const QVector<QWidget *> &editors)
{
    // Suppressed while code rewrites the grid, so clearing, removing or loading rows opens no
    // editor part-way.
    if (m_quiet)
        return;
    for (QWidget *editor : editors)
        editor->hide();
    const int col = grid->Col();
    const int row = grid->Row();
    // The caption row and columns without an editor show nothing; the sort grid, for one, has
    // editors only for columns 0 and 1.
    if (row < 1 || col < 0 || col >= editors.size())
        return;
    showEditorAt(grid, editors.at(col), col, row);
}

void TFrmPubQuery::ShowEditorOf(TKvStringGrid *grid)
{
    // Any grid other than GridCon is taken as the sort grid.
    if (grid == GridCon)
        ShowConditionEditor();
    else
        ShowSortEditor();
}

void TFrmPubQuery::ConditionChosen(QComboBox *combo, int index)
{
    const int row = GridCon->Row();
    if (row < 1)
        return;
    // Writes to the grid's current cell, the one ShowEditor opened this editor over.
    GridCon->setCells(GridCon->Col(), row, combo->itemText(index));
    // A connector chosen in a complete last row opens the next row.
    if (combo == CmbLogic && row == GridCon->RowCount() - 1 &&
        !GridCon->Cells(ConFieldCol, row).isEmpty() &&
        !GridCon->Cells(ConConditionCol, row).isEmpty() &&
        !GridCon->Cells(ConLogicCol, row).isEmpty())
        appendBlankRow(GridCon);
}

void TFrmPubQuery::SortChosen(QComboBox *combo, int index)
{
    const int row = GridSort->Row();
    if (row < 1)
        return;
    GridSort->setCells(GridSort->Col(), row, combo->itemText(index));
    // Choosing an order in the last row, with field and order both set, opens the next row.
    if (combo == CmbSort && row == GridSort->RowCount() - 1 && !GridSort->Cells(0, row).isEmpty() &&
        !GridSort->Cells(1, row).isEmpty())
        appendBlankRow(GridSort);
}

void TFrmPubQuery::ValueEdited(const QString &text)
{
    // Each keystroke goes into the value column of the current row, so the text is in the grid
    // even if the editor is never left.
    if (GridCon->Row() >= 1)
        GridCon->setCells(ConValueCol, GridCon->Row(), text);
}

// ---- Row buttons ----------------------------------------------------------------------

void TFrmPubQuery::ResetGrid(TKvStringGrid *grid)
{
    // Quiet while rows are blanked and dropped; the grid ends with the one blank data row it
    // always keeps.
    m_quiet = true;
    blankDataRows(grid);
    grid->setRowCount(2);
    m_quiet = false;
}

void TFrmPubQuery::ClearGrid(TKvStringGrid *grid)
{
    ResetGrid(grid);
    // Reopens the editor for the current cell once the grid is back to one row.
    ShowEditorOf(grid);
}

void TFrmPubQuery::DeleteGridRow(TKvStringGrid *grid)
{
    const int row = grid->Row();
    if (row < 1)
        return;
    m_quiet = true;
    // The only data row is blanked rather than removed, so at least one data row remains.
    if (grid->RowCount() <= 2) {
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->setCells(c, row, QString());
    } else {
        grid->RemoveRow(row);
    }
    m_quiet = false;
    ShowEditorOf(grid);
}

// ---- Query and options ----------------------------------------------------------------

PubQuery::Scheme TFrmPubQuery::CurrentScheme() const
{
    PubQuery::Scheme scheme;
    // Every data row goes in, blank rows included, in grid order.
    for (int r = 1; r < GridCon->RowCount(); ++r)
        scheme.Rows.append({GridCon->Cells(0, r), GridCon->Cells(1, r), GridCon->Cells(2, r),
                            GridCon->Cells(3, r), GridCon->Cells(4, r), GridCon->Cells(5, r)});
    for (int r = 1; r < GridSort->RowCount(); ++r)
        scheme.Sorts.append({GridSort->Cells(0, r), GridSort->Cells(1, r)});
    // One option per list item in order, caption and tick.
    for (int i = 0; i < LvOption->count(); ++i)
        scheme.Options.append(
            {LvOption->item(i)->text(), LvOption->item(i)->checkState() == Qt::Checked});
    return scheme;
}

bool TFrmPubQuery::BuildQuery()
{
    const PubQuery::Scheme scheme = CurrentScheme();
    // Without a connection a default SqlDialect is used, so the diagnostic key works with no
    // database.
    const PubQuery::BuildResult built = PubQuery::BuildQuery(
        m_fields, scheme.Rows, scheme.Sorts, m_conn ? m_conn->dialect() : SqlDialect());
    // On failure only the message shows; m_condition and m_order keep their earlier texts.
    if (!built.ok) {
        Messages::showMessage(built.message, this);
        return false;
    }
    m_condition = built.condition;
    m_order = built.order;
    return true;
}

bool TFrmPubQuery::SaveOptions()
{
    return PubOptionList::saveOptions(LvOption, m_moduleName, this);
}

void TFrmPubQuery::RunQuery()
{
    // Accepts only if the conditions build and, when "查询时更改选项" is ticked, the ticks were saved;
    // unticked, the module's column options stay as stored.
    if (BuildQuery() && (!ChkOption->isChecked() || SaveOptions()))
        accept();
}

// ---- Schemes --------------------------------------------------------------------------

QString TFrmPubQuery::SelectedWay() const
{
    const QList<QListWidgetItem *> selected = LvWay->selectedItems();
    // Only the first selected item counts; no selection gives an empty name.
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void TFrmPubQuery::SaveWay()
{
    QString name = SelectedWay();
    // The selected scheme's name is offered; cancelling or an empty name saves nothing.
    if (!Messages::inputQuery(QStringLiteral("输入提示"),
                              QStringLiteral("请输入方案名称(最长50个字符)："), name, false,
                              this) ||
        name.isEmpty())
        return;
    // Cut to at most 50 bytes in GBK encoding, the limit the prompt names.
    name = Gbk::leftBytes(name, 50);
    // Raised as DbError rather than shown in a message box, and only after the user has named the
    // scheme.
    if (!m_conn)
        throw DbError(QStringLiteral("数据库连接未打开"));
    const PubQuery::Scheme scheme = CurrentScheme();
    // A first try without overwriting; only on Exists and a yes is it saved again with overwriting
    // on. Other outcomes are not reported here.
    if (PubQuery::SaveScheme(*m_conn, m_moduleName, name, scheme, false) ==
        PubQuery::SaveOutcome::Exists) {
        if (Messages::messageBox(QStringLiteral("该方案名称已经存在，是否覆盖？"),
                                 QStringLiteral("确认"), Messages::MbYesNo, Messages::IconQuestion,
                                 this) != Messages::IdYes)
            return;
        PubQuery::SaveScheme(*m_conn, m_moduleName, name, scheme, true);
    }
    // The list gains the name only if it is new, so overwriting keeps one entry.
    if (LvWay->findItems(name, Qt::MatchExactly).isEmpty())
        LvWay->addItem(name);
}

void TFrmPubQuery::ReadWay()
{
    const QString name = SelectedWay();
    if (name.isEmpty() || !m_conn)
        return;
    // Editors are hidden first so none stays over the reloaded grid with an old cell's text.
    HideConditionEditors();
    HideSortEditors();
    const PubQuery::Scheme scheme = PubQuery::ReadScheme(*m_conn, m_moduleName, name);
    ResetGrid(GridCon);
    ResetGrid(GridSort);
    m_quiet = true;
    // Rows fill from grid row 1, adding rows as needed: three saved rows in the reset two-row grid
    // add two rows, so rows 1 to 3 hold them. A scheme with no rows leaves the one blank row.
    for (int k = 1; k <= scheme.Rows.size(); ++k) {
        if (k >= GridCon->RowCount())
            appendBlankRow(GridCon);
        const PubQuery::ConditionRow &row = scheme.Rows.at(k - 1);
        const QStringList cells = {row.Left,  row.FieldName, row.Condition,
                                   row.Value, row.Right,     row.Logic};
        for (int c = 0; c < cells.size(); ++c)
            GridCon->setCells(c, k, cells.at(c));
    }
    for (int k = 1; k <= scheme.Sorts.size(); ++k) {
        if (k >= GridSort->RowCount())
            appendBlankRow(GridSort);
        GridSort->setCells(0, k, scheme.Sorts.at(k - 1).FieldName);
        GridSort->setCells(1, k, scheme.Sorts.at(k - 1).Order);
    }
    // Ticks go by position, for as many items as both sides have.
    for (int k = 0; k < scheme.Options.size() && k < LvOption->count(); ++k)
        LvOption->item(k)->setCheckState(scheme.Options.at(k).Ticked ? Qt::Checked : Qt::Unchecked);
    m_quiet = false;
}

void TFrmPubQuery::DeleteWay()
{
    const QList<QListWidgetItem *> selected = LvWay->selectedItems();
    // Unlike SaveWay and ReadWay, a missing selection is reported.
    if (selected.isEmpty()) {
        Messages::showMessage(QStringLiteral("请先选择一个方案。"), this);
        return;
    }
    const QString name = selected.first()->text();
    if (Messages::messageBox(QStringLiteral("是否真的删除【") + name + QStringLiteral("】方案？"),
                             QStringLiteral("确认"), Messages::MbYesNo, Messages::IconQuestion,
                             this) != Messages::IdYes)
        return;
    if (!m_conn)
        throw DbError(QStringLiteral("数据库连接未打开"));
    PubQuery::DeleteScheme(*m_conn, m_moduleName, name);
    // Deleting the QListWidgetItem takes it out of the list; this runs only once the database
    // delete has returned.
    delete selected.first();
}
