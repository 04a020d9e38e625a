/*
 * TQueryForm is the shared query window that every query module builds from its static QueryTable.
 * The constructor lays out toolbars, the simple condition panel and the grid. The first show logs
 * the entry, sets the dates and fills m_fields, which every later step reads. 查询 gathers a
 * QueryRequest from the controls, runs the statement QueryBuild makes, fills the grid, writes the
 * totals and fits the column widths. Printing copies the grid into the hidden GridPrint and hands
 * a QueryPrint to the report handler or to TFrmPrint. Every toolbar and picker command runs inside
 * guarded.
 */
#include "QueryForm.h"

#include "ColumnOptions.h"
#include "KvStringGrid.h"
#include "Messages.h"
#include "Modal.h"
#include "Print.h"
#include "PubOption.h"
#include "PubQuery.h"
#include "PubSelectCl.h"
#include "PubSelectGx.h"
#include "PubSelectLx.h"
#include "PubSelectZy.h"
#include "PubUnitModule.h"
#include "WorkLogClear.h"

#include <QAction>
#include <QActionGroup>
#include <QDateEdit>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QHash>
#include <QVarLengthArray>
#include <QSet>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// One handler for all query windows; while it is empty, PrintGrid falls back to its own TFrmPrint.
std::function<void(const QueryPrint &, bool, QWidget *)> &TQueryForm::reportWindow()
{
    static std::function<void(const QueryPrint &, bool, QWidget *)> handler;
    return handler;
}

TQueryForm::TQueryForm(const QueryTable &table, Connection &conn, const QString &operatorCode,
                       QWidget *parent)
    : QWidget(parent), m_table(table), m_conn(conn), m_operatorCode(operatorCode)
{
    setAttribute(Qt::WA_DeleteOnClose); // FormClose: the window frees itself
    setObjectName(table.className);
    setWindowTitle(table.title);
    setFont(QFont(QStringLiteral("宋体"), 9));

    // The layout below adds the widgets these three calls create; ToolbarSum exists only when the
    // table has groupings.
    buildToolbars();
    buildSimplePanel();
    buildGrid();

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    auto *bars = new QHBoxLayout;
    bars->setSpacing(2);
    bars->addWidget(ToolbarMain);
    bars->addWidget(ToolbarDate);
    if (ToolbarSum)
        bars->addWidget(ToolbarSum);
    bars->addStretch();
    main->addLayout(bars);
    main->addWidget(PnlSimp);
    main->addWidget(PnlResult, 1);
}

// ---- Building the window ---------------------------------------------------------------

QAction *TQueryForm::addButton(const char *name, const QString &caption, const QString &hint)
{
    QAction *a = ToolbarMain->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        a->setToolTip(hint);
    return a;
}

void TQueryForm::buildToolbars()
{
    ToolbarMain = new QToolBar(QStringLiteral("主工具栏"), this);
    ToolbarMain->setObjectName(QStringLiteral("ToolbarMain"));
    ToolbarMain->setToolButtonStyle(Qt::ToolButtonTextOnly);

    // A split button: its face runs the query, and its menu picks simple or complex mode, one at a
    // time through the action group.
    TbSubQuery = new QToolButton(ToolbarMain);
    TbSubQuery->setObjectName(QStringLiteral("TbSubQuery"));
    TbSubQuery->setText(QStringLiteral("查询"));
    TbSubQuery->setPopupMode(QToolButton::MenuButtonPopup);
    auto *menu = new QMenu(TbSubQuery);
    auto *modes = new QActionGroup(menu);
    TbSimp = menu->addAction(QStringLiteral("简单查询"));
    TbSimp->setObjectName(QStringLiteral("TbSimp"));
    TbComp = menu->addAction(QStringLiteral("复杂查询"));
    TbComp->setObjectName(QStringLiteral("TbComp"));
    for (QAction *a : {TbSimp, TbComp}) {
        a->setCheckable(true);
        modes->addAction(a);
    }
    // Simple mode is checked from the start, matching the SetQueryMode(0) in FormShow.
    TbSimp->setChecked(true);
    TbSubQuery->setMenu(menu);
    ToolbarMain->addWidget(TbSubQuery);
    TbOption = addButton("TbOption", QStringLiteral("选项"), QStringLiteral("打印选项"));
    TbColWidth = addButton("TbColWidth", QStringLiteral("列宽"));
    TbRefresh = addButton("TbRefresh", QStringLiteral("刷新"), QStringLiteral("刷新"));
    TbPreview = addButton("TbPreview", QStringLiteral("预览"));
    TbPrint = addButton("TbPrint", QStringLiteral("打印"));
    // Only a table with clearLog gets the 清除 button, and only then is TbClear connected.
    if (m_table.clearLog) {
        ToolbarMain->addSeparator();
        TbClear = addButton("TbClear", QStringLiteral("清除"));
    }
    ToolbarMain->addSeparator();
    TbHelp = addButton("TbHelp", QStringLiteral("帮助"));
    TbExit = addButton("TbExit", QStringLiteral("退出"));

    // Wraps each command so an exception it throws becomes an error message instead of leaving the
    // slot; exit is connected without the wrapper.
    auto run = [this](void (TQueryForm::*command)()) {
        return [this, command] { guarded([this, command] { (this->*command)(); }); };
    };
    connect(TbSubQuery, &QToolButton::clicked, this, run(&TQueryForm::TbSubQueryClick));
    connect(TbSimp, &QAction::triggered, this, run(&TQueryForm::TbSimpClick));
    connect(TbComp, &QAction::triggered, this, run(&TQueryForm::TbCompClick));
    connect(TbOption, &QAction::triggered, this, run(&TQueryForm::TbOptionClick));
    connect(TbColWidth, &QAction::triggered, this, run(&TQueryForm::TbColWidthClick));
    connect(TbPreview, &QAction::triggered, this, run(&TQueryForm::TbPreviewClick));
    connect(TbPrint, &QAction::triggered, this, run(&TQueryForm::TbPrintClick));
    if (TbClear)
        connect(TbClear, &QAction::triggered, this, run(&TQueryForm::TbClearClick));
    connect(TbExit, &QAction::triggered, this, [this] { TbExitClick(); });

    ToolbarDate = new QToolBar(QStringLiteral("日期工具栏"), this);
    ToolbarDate->setObjectName(QStringLiteral("ToolbarDate"));
    auto dateEdit = [this](const char *name, const QString &format) {
        auto *d = new QDateEdit(ToolbarDate);
        d->setObjectName(QString::fromLatin1(name));
        d->setDisplayFormat(format);
        return d;
    };
    auto timeEdit = [this](const char *name) {
        auto *t = new QTimeEdit(ToolbarDate);
        t->setObjectName(QString::fromLatin1(name));
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return t;
    };
    // A period window gets only DtDate, a range window only DtDate1 and DtDate2, plus time edits
    // for TimeRange; FormShow and request() test these pointers to tell the kinds apart.
    switch (m_table.filter) {
    case QueryFilter::Period:
        DtDate = dateEdit("DtDate", QStringLiteral("yyyy-MM"));
        ToolbarDate->addWidget(new QLabel(QStringLiteral("查询帐期："), ToolbarDate));
        ToolbarDate->addWidget(DtDate);
        break;
    case QueryFilter::Range:
    case QueryFilter::TimeRange:
        DtDate1 = dateEdit("DtDate1", QStringLiteral("yyyy年M月d日"));
        DtDate2 = dateEdit("DtDate2", QStringLiteral("yyyy年M月d日"));
        for (QDateEdit *d : {DtDate1, DtDate2})
            d->setCalendarPopup(true);
        ToolbarDate->addWidget(new QLabel(m_table.rangeLabel, ToolbarDate));
        ToolbarDate->addWidget(DtDate1);
        if (m_table.filter == QueryFilter::TimeRange)
            ToolbarDate->addWidget(DtTime1 = timeEdit("DtTime1"));
        ToolbarDate->addWidget(new QLabel(QStringLiteral(" 到 "), ToolbarDate));
        ToolbarDate->addWidget(DtDate2);
        if (m_table.filter == QueryFilter::TimeRange)
            ToolbarDate->addWidget(DtTime2 = timeEdit("DtTime2"));
        break;
    }

    // Without groupings there is no ToolbarSum, and every RdoSum stays null, which request() and
    // FormShow check before use.
    if (m_table.groups.isEmpty())
        return;
    ToolbarSum = new QToolBar(QStringLiteral("查询方式"), this);
    ToolbarSum->setObjectName(QStringLiteral("ToolbarSum"));
    RdoSum[0] = new QRadioButton(QStringLiteral("无合计"), ToolbarSum);
    // At most three grouping buttons follow 无合计; a fourth grouping would get no button.
    for (int k = 1; k <= m_table.groups.size() && k < 4; ++k)
        RdoSum[k] = new QRadioButton(m_table.groups.at(k - 1).caption, ToolbarSum);
    // Stops at the first missing button, so buttons and object names RdoSum0 to RdoSum3 stay
    // contiguous.
    for (int k = 0; k < 4 && RdoSum[k]; ++k) {
        RdoSum[k]->setObjectName(QStringLiteral("RdoSum%1").arg(k));
        ToolbarSum->addWidget(RdoSum[k]);
    }
    // 无合计 is checked by default, so a first query runs with group 0.
    RdoSum[0]->setChecked(true);
}

void TQueryForm::buildSimplePanel()
{
    PnlSimp = new QFrame(this);
    PnlSimp->setObjectName(QStringLiteral("PnlSimp"));
    auto *row = new QHBoxLayout(PnlSimp);
    row->setContentsMargins(4, 4, 4, 4);
    // One label and line edit per condition, kept in m_edits under the box name; request() reads
    // them in m_table.conditions order, so each text sits at the index simpleCondition pairs with
    // its field.
    for (const QueryConditionField &f : m_table.conditions) {
        auto *label = new QLabel(f.label, PnlSimp);
        label->setStyleSheet(QStringLiteral("color: green;"));
        auto *edit = new QLineEdit(PnlSimp);
        edit->setObjectName(f.box);
        edit->setStyleSheet(QStringLiteral("color: navy; border: 1px solid green;"));
        label->setBuddy(edit);
        m_edits.insert(f.box, edit);
        row->addWidget(label);
        row->addWidget(edit);
        if (f.picker == QueryPicker::None)
            continue;
        auto *button = new QPushButton(QStringLiteral("…"), PnlSimp);
        // The button's name is "Btn" plus the box name from its fourth character, so "EdtClbm"
        // gives "BtnClbm".
        button->setObjectName(QStringLiteral("Btn") + f.box.mid(3));
        button->setFixedWidth(20);
        button->setFocusPolicy(Qt::NoFocus);
        row->addWidget(button);
        // Material, step and staff pickers map to their own handlers, and any other picker kind
        // opens the material type picker; each handler writes into the box of a fixed name
        // (EdtClbm, EdtGxbm, EdtYgbm, EdtLxbm).
        void (TQueryForm::*handler)() =
            f.picker == QueryPicker::Material ? &TQueryForm::BtnClbmClick
            : f.picker == QueryPicker::Step   ? &TQueryForm::BtnGxbmClick
            : f.picker == QueryPicker::Staff  ? &TQueryForm::BtnYgbmClick
                                              : &TQueryForm::BtnLxbmClick;
        connect(button, &QPushButton::clicked, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    }
    row->addStretch();
}

void TQueryForm::buildGrid()
{
    PnlResult = new QFrame(this);
    PnlResult->setObjectName(QStringLiteral("PnlResult"));
    Grid = new TKvStringGrid(PnlResult);
    Grid->setObjectName(QStringLiteral("Grid"));
    // One empty row and one column until the first query; the other methods treat a row count of 1
    // as no result.
    Grid->setFixedCols(0);
    Grid->setRowCount(1);
    Grid->setFixedRows(0);
    Grid->setColCount(1);
    Grid->setDefaultRowHeight(20);
    Grid->setLineColor(KvColor::clGreen);
    Grid->setReverseLineColor(KvColor::clNavy);
    Grid->setHighLightBackColor(KvColor::clWindow);
    Grid->setHighLightTextColor(KvColor::clWindowText);
    Grid->setColor(KvColor::clWhite);
    Grid->setBorderStyle(bsNone);
    Grid->setGrid3D(false);
    Grid->setOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing |
                     goColMoving);
    // FieldType 1 marks a number column; a column index past m_fields keeps the grid's own
    // alignment.
    Grid->OnGetAlignment = [this](QObject *, int ARow, int ACol, TAlignment &AAlignment) {
        // GridGetAlignment: the header centred, numbers right, other columns left.
        if (ARow == 0)
            AAlignment = taCenter;
        else if (ACol >= 0 && ACol < m_fields.size())
            AAlignment = m_fields.at(ACol).FieldType == 1 ? taRightJustify : taLeftJustify;
    };
    auto *layout = new QVBoxLayout(PnlResult);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Grid);

    // The print data source, never shown.
    GridPrint = new TKvStringGrid(this);
    GridPrint->setObjectName(QStringLiteral("GridPrint"));
    GridPrint->setVisible(false);
}

// ---- Opening ----------------------------------------------------------------------------

void TQueryForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_shown makes FormShow run on the first show only, not again when the window is shown later.
    if (!m_shown) {
        m_shown = true;
        guarded([this] { FormShow(); });
    }
}

void TQueryForm::FormShow()
{
    // The entry is logged with the table's openLog, or "进入" + title + "模块" when openLog is empty.
    WriteWorkLog(m_conn, m_operatorCode, m_table.title,
                 m_table.openLog.isEmpty()
                     ? QStringLiteral("进入") + m_table.title + QStringLiteral("模块")
                     : m_table.openLog);
    // The client places module windows at the top left of its work area.
    if (DtDate) {
        // The dates come from the server, so every client starts on the same day; a range window
        // starts with both ends on that day.
        DtDate->setDate(GetServerDate(m_conn).date());
    } else {
        DtDate1->setDate(GetServerDate(m_conn).date());
        DtDate2->setDate(GetServerDate(m_conn).date());
    }
    if (DtTime1) {
        // The log window starts on the whole day, from 00:00:00 to 23:59:59.
        DtTime1->setTime(QTime::fromString(QStringLiteral("00:00:00"), QStringLiteral("HH:mm:ss")));
        DtTime2->setTime(QTime::fromString(QStringLiteral("23:59:59"), QStringLiteral("HH:mm:ss")));
    }
    SetQueryMode(0);
    InitFields();
    // With groupings, focus starts on the first grouping button rather than the first condition
    // box.
    if (RdoSum[1])
        RdoSum[1]->setFocus();
}

void TQueryForm::InitFields()
{
    // The fields are built once; an already filled m_fields keeps its formats even if the system
    // parameters change later.
    if (!m_fields.isEmpty())
        return;
    m_fromText = m_table.fromText;
    const QVector<TFieldRec> fields = QueryBuild::fields(m_table, [this](const QString &name) {
        // A format parameter that is not set gives two decimals.
        return ReadSysParam(m_conn, name, QStringLiteral("2"));
    });
    for (const TFieldRec &f : fields)
        AddFieldRec(f.Caption, f.FieldName, f.FieldType, f.Format, f.SumFlag, f.OncePer);
}

void TQueryForm::AddFieldRec(const QString &Caption, const QString &FieldName, int FieldType,
                             const QString &Format, int SumFlag, const QString &OncePer)
{
    m_fields << TFieldRec{Caption, FieldName, FieldType, Format, SumFlag, OncePer};
}

// ---- Modes and options -----------------------------------------------------------------

void TQueryForm::SetQueryMode(int Mode)
{
    // Mode 0 is simple and shows the condition panel; mode 1 is complex and hides it, and
    // request() reads mode 1 as complex.
    m_queryMode = Mode;
    PnlSimp->setVisible(Mode == 0);
}

void TQueryForm::TbSimpClick()
{
    TbSimp->setChecked(true);
    SetQueryMode(0);
}

void TQueryForm::TbCompClick()
{
    TbComp->setChecked(true);
    SetQueryMode(1);
}

// The options dialog is keyed by the window title, as ColumnOptions in FitColumns is; after it, an
// existing result is refitted so newly hidden or shown columns take effect at once.
void TQueryForm::TbOptionClick()
{
    TFrmPubOption dialog(this);
    dialog.SetModuleName(m_table.title);
    for (const TFieldRec &f : m_fields)
        dialog.AddField(f.Caption, f.FieldName, f.FieldType);
    Modal::exec(dialog);
    if (Grid->RowCount() > 1)
        FitColumns();
}

void TQueryForm::TbExitClick()
{
    close();
}

// ---- The query --------------------------------------------------------------------------

QueryRequest TQueryForm::request() const
{
    // A period window copies its one date into both ends, so the range check passes.
    QueryRequest r;
    if (DtDate) {
        r.date1 = r.date2 = DtDate->date();
    } else {
        r.date1 = DtDate1->date();
        r.date2 = DtDate2->date();
    }
    if (DtTime1) {
        r.time1 = DtTime1->time();
        r.time2 = DtTime2->time();
    }
    // The last checked grouping button wins; with 无合计 checked, or no buttons at all, group stays
    // 0.
    for (int k = 1; k < 4; ++k)
        if (RdoSum[k] && RdoSum[k]->isChecked())
            r.group = k;
    r.complex = m_queryMode == 1;
    for (const QueryConditionField &f : m_table.conditions)
        r.simpleTexts << m_edits.value(f.box)->text();
    return r;
}

void TQueryForm::TbSubQueryClick()
{
    RunQuery();
}

void TQueryForm::RunQuery()
{
    QueryRequest r = request();
    // A reversed range shows a message and leaves the grid as it was.
    if (!QueryBuild::rangeValid(m_table, r)) {
        Messages::showMessage(QStringLiteral("起始日期必须小于等于结束日期！"), this);
        return;
    }
    // In complex mode the conditions dialog opens on every run; closing it with no condition
    // cancels the query.
    if (r.complex) {
        TFrmPubQuery dialog(this);
        dialog.SetConnection(m_conn);
        dialog.SetModuleName(m_table.title);
        for (const TFieldRec &f : m_fields)
            dialog.AddField(f.Caption, f.FieldName, f.FieldType);
        Modal::exec(dialog);
        if (dialog.GetCondition().trimmed().isEmpty())
            return;
        r.condition = dialog.GetCondition();
        r.order = dialog.GetOrder();
    }
    // The grid changes only once every row has been read: a failure leaves the last result.
    QueryBuild::GridResult result = QueryBuild::readIntoRows(
        m_conn, QueryBuild::statement(m_table, m_fields, r, m_conn.engine()), m_fields);
    // fillGrid moves the packed rows out of result, so result.rows must not be read after it.
    fillGrid(result);
    // m_readTotals hands the totals summed while reading to ShowTotals, which empties it again.
    if (m_table.totals) {
        m_readTotals = result.totals;
        ShowTotals();
    }
    // Widths are refitted after every query, since the texts, and the header captions in row 0,
    // decide them.
    FitColumns();
}

void TQueryForm::fillGrid(QueryBuild::GridResult &result)
{
    // Row 0 holds the captions, rows 1 to n the data and row n+1 the totals, so 3 result rows give
    // a row count of 5.
    const int rows = int(result.rows.size());
    Grid->Rows(0).BeginUpdate();
    Grid->setRowCount(2);
    Grid->setFixedRows(1);
    // At least one column, even for an empty result.
    Grid->setColCount(std::max(result.columns, 1));
    // Formats are assigned before any text is written, so every column already carries its format
    // when the rows arrive.
    SetColFormats();
    Grid->setRowCount(rows + 2);
    for (int c = 0; c < Grid->ColCount(); ++c) {
        Grid->setCells(c, 0, c < m_fields.size() ? m_fields.at(c).Caption : QString());
        // The totals row is cleared so that no text from an earlier result stays in it.
        Grid->setCells(c, rows + 1, QString());
    }
    // Each text is already in its column's format.
    for (int r = 0; r < rows; ++r)
        Grid->setRowTexts(r + 1, std::move(result.rows[size_t(r)]));
    Grid->Rows(0).EndUpdate();
}

// One format per field in field order; columns past the fields get none.
void TQueryForm::SetColFormats()
{
    QStringList formats;
    for (const TFieldRec &f : m_fields)
        formats << f.Format;
    Grid->AssignColProperty(formats);
}

void TQueryForm::ShowTotals()
{
    // Only a row count of 1, the state before any query, is skipped; with no data rows the totals
    // row still gets 合计 and zeros.
    if (Grid->RowCount() <= 1)
        return;
    const int last = Grid->RowCount() - 1;
    // The totals summed while the rows were read, or else summed from the grid's cells.
    QStringList totals = std::exchange(m_readTotals, QStringList());
    if (totals.isEmpty()) {
        QVector<QStringList> rows;
        rows.reserve(last - 1);
        for (int r = 1; r < last; ++r) {
            QStringList row;
            for (int c = 0; c < Grid->ColCount(); ++c)
                row << Grid->Cells(c, r);
            rows << row;
        }
        totals = QueryBuild::totalsRow(m_fields, rows);
    }
    // Only column 0 and summed columns are written, leaving every other cell of the totals row
    // empty.
    for (int c = 0; c < totals.size() && c < Grid->ColCount(); ++c)
        if (c == 0 || m_fields.at(c).SumFlag == 1)
            Grid->setCells(c, last, totals.at(c));
}

// Sets every shown column to the width of its widest text, header and totals row included. Widths
// are first estimated from per-character advances, with ASCII advances cached in a table and
// others in a hash. Only the few rows whose estimate lies near the column's widest estimate are
// then measured whole, plus 5 pixels.
void TQueryForm::FitColumns()
{
    if (Grid->RowCount() <= 1)
        return;
    const ColumnOptions options(m_table.title);
    const QFontMetrics metrics(Grid->font());
    // A text's width is close to the sum of its characters' widths: only the few texts whose
    // sum is the column's largest, or near it, are measured whole.
    QHash<char16_t, int> advances;
    int ascii[128];
    for (int ch = 0; ch < 128; ++ch)
        ascii[ch] = metrics.horizontalAdvance(QChar(ch));
    auto estimate = [&](QStringView text) {
        int width = 0;
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if (u < 128) {
                width += ascii[u];
                continue;
            }
            auto it = advances.constFind(u);
            if (it == advances.cend())
                it = advances.insert(u, metrics.horizontalAdvance(ch));
            width += it.value();
        }
        return width;
    };
    // Kerning and shaping move a text's width by a few pixels at most.
    auto margin = [](int widest) { return 4 + widest / 16; };
    struct Candidates
    {
        bool shown = false;
        int widest = -1;
        QVarLengthArray<std::pair<int, int>, 8> rows; // (sum, row), at most 8
    };
    const int columns = int(std::min<qsizetype>(m_fields.size(), Grid->ColCount()));
    std::vector<Candidates> cols(size_t(std::max(columns, 0)));
    // A column hidden in the options is neither estimated nor measured.
    for (int i = 0; i < columns; ++i)
        cols[size_t(i)].shown = options.isShown(m_fields.at(i).Caption);
    const TKvStringCells &cells = Grid->cellStore();
    for (int r = 0; r < Grid->RowCount(); ++r) {
        const TKvPackedRow *row = cells.rowList(r);
        for (int i = 0; i < columns; ++i) {
            Candidates &c = cols[size_t(i)];
            if (!c.shown)
                continue;
            // A row without stored texts counts as width 0.
            const int sum = row ? estimate(row->view(i)) : 0;
            if (sum > c.widest) {
                c.widest = sum;
                const int floor = sum - margin(sum);
                // A new widest estimate raises the floor, so candidates now too far below it are
                // dropped.
                c.rows.removeIf([floor](const std::pair<int, int> &p) { return p.first < floor; });
            } else if (sum < c.widest - margin(c.widest)) {
                continue;
            }
            if (c.rows.size() < 8) {
                c.rows.append({sum, r});
                continue;
            }
            // With eight candidates, a new one replaces the smallest only if it is larger.
            auto least = std::min_element(c.rows.begin(), c.rows.end());
            if (sum > least->first)
                *least = {sum, r};
        }
    }
    for (int i = 0; i < columns; ++i) {
        const Candidates &c = cols[size_t(i)];
        if (!c.shown) {
            // Width -1 hides the column; placeTotalsLabel treats only a positive width as shown.
            Grid->setColWidths(i, -1);
            continue;
        }
        int width = 0;
        for (const auto &[sum, r] : c.rows)
            width = std::max(width, metrics.horizontalAdvance(cells.view(i, r).toString()) + 5);
        Grid->setColWidths(i, width);
    }
    // The label can move only after the widths show which columns are hidden.
    placeTotalsLabel();
}

void TQueryForm::placeTotalsLabel()
{
    // Does nothing when the table has no totals or no query has run.
    if (!m_table.totals || Grid->RowCount() <= 1)
        return;
    // "合计" stands in the first shown column that carries no sum, so that hiding the
    // first column does not lose it.
    const int last = Grid->RowCount() - 1;
    int target = -1;
    for (int c = 0; c < Grid->ColCount(); ++c) {
        const bool summed = c < m_fields.size() && m_fields.at(c).SumFlag == 1;
        if (summed)
            continue;
        if (target < 0 && Grid->ColWidths(c) > 0)
            target = c;
        // An earlier 合计 left in any unsummed column is cleared, so the label is never shown twice.
        if (Grid->Cells(c, last) == QueryBuild::TotalsLabel)
            Grid->setCells(c, last, QString());
    }
    // With no shown unsummed column, the label goes back to column 0.
    Grid->setCells(target < 0 ? 0 : target, last, QueryBuild::TotalsLabel);
}

// ---- Pickers ----------------------------------------------------------------------------

void TQueryForm::BtnClbmClick()
{
    TFrmPubSelectCl picker(this);
    picker.SetConn(m_conn);
    Modal::exec(picker);
    QString code, mnemonic, name;
    // Only a result of 1 counts as a choice; otherwise the box keeps its text.
    if (picker.GetSelected(code, mnemonic, name) == 1)
        m_edits.value(QStringLiteral("EdtClbm"))->setText(code);
}

void TQueryForm::BtnGxbmClick()
{
    TFrmPubSelectGx picker(this);
    picker.SetConn(m_conn);
    Modal::exec(picker);
    QString code, mnemonic, name;
    // Same as the material picker, writing the chosen step code into EdtGxbm.
    if (picker.GetSelected(code, mnemonic, name) == 1)
        m_edits.value(QStringLiteral("EdtGxbm"))->setText(code);
}

void TQueryForm::BtnYgbmClick()
{
    TFrmPubSelectZy picker(this);
    picker.SetConn(m_conn);
    QString code, name;
    picker.CheckInput(2, code, name, 0);
    Modal::exec(picker);
    // The staff picker's GetSelected gives only a code and a name; 1 counts as a choice.
    if (picker.GetSelected(code, name) == 1)
        m_edits.value(QStringLiteral("EdtYgbm"))->setText(code);
}

void TQueryForm::BtnLxbmClick()
{
    TFrmPubSelectLx picker(this);
    picker.SetConn(m_conn);
    Modal::exec(picker);
    QString code, name;
    // The type picker writes the chosen type code into EdtLxbm.
    if (picker.GetSelected(code, name) == 1)
        m_edits.value(QStringLiteral("EdtLxbm"))->setText(code);
}

// ---- Printing and the log ---------------------------------------------------------------

QueryPrint TQueryForm::printTable()
{
    // Cells come from GridPrint, which PrintGrid fills first, while widths come from the shown
    // grid, so hidden columns pass on their width of -1.
    QVector<QStringList> cells;
    QVector<int> widths;
    cells.reserve(GridPrint->RowCount());
    for (int r = 0; r < GridPrint->RowCount(); ++r) {
        QStringList row;
        row.reserve(GridPrint->ColCount());
        for (int c = 0; c < GridPrint->ColCount(); ++c)
            row << GridPrint->Cells(c, r);
        cells << row;
    }
    for (int c = 0; c < Grid->ColCount(); ++c)
        widths << Grid->ColWidths(c);
    // The heading's dates and times are read from the controls as they stand when printing.
    const QueryRequest r = request();
    return QueryBuild::printTable(
        m_table, m_fields, cells, widths,
        QueryBuild::printHeadLine(m_table, r.date1, r.date2, r.time1, r.time2),
        GetOperatorName(m_conn, m_operatorCode), GetServerDate(m_conn));
}

void TQueryForm::PrintGrid(bool Preview)
{
    // Without a result there is nothing to print and no report opens.
    if (Grid->RowCount() <= 1)
        return;
    GridPrint->setColCount(Grid->ColCount());
    GridPrint->setFixedCols(Grid->FixedCols());
    GridPrint->setRowCount(Grid->RowCount());
    // Row by row: the print grid has no formats, so it stores the texts as they stand.
    const TKvStringCells &cells = Grid->cellStore();
    for (int r = 0; r < Grid->RowCount(); ++r) {
        const TKvPackedRow *row = cells.rowList(r);
        // Each row is cloned so that the shown grid keeps its own texts; a row with no texts
        // becomes an empty row.
        GridPrint->setRowTexts(r, row ? row->clone() : TKvPackedRow());
    }
    const QueryPrint print = printTable();
    // A set handler takes over both preview and printing.
    if (const auto &report = reportWindow()) {
        report(print, Preview, this);
        return;
    }
    // The report window, owned by the application and freed on every path.
    TFrmPrint report;
    for (const HeadRec &h : print.heads)
        report.AddHead(h.Visible, h.Font, h.TopSpace, h.LrSpace, h.Align, h.Text);
    for (const HeadRec &f : print.foots)
        report.AddFoot(f.Visible, f.Font, f.TopSpace, f.LrSpace, f.Align, f.Text);
    report.SetDataSource(print.grid);
    report.LastShowTotal = print.lastShowTotal;
    report.ModuleName = print.moduleName;
    report.Initialize();
    // Widths and alignments are given only to columns that have both a field and a report column.
    for (int i = 0; i < m_fields.size() && i < report.cols().size(); ++i) {
        report.cols()[i].Width = print.widths.value(i);
        report.cols()[i].ColAlign = print.colAligns.value(i);
    }
    if (Preview)
        report.ShowModal();
    else
        report.OnlyPrint();
}

void TQueryForm::TbClearClick()
{
    // Only system administrators may empty the log; others are told so and nothing runs.
    if (!MayClearWorkLog(m_conn, m_operatorCode)) {
        Messages::showMessage(QStringLiteral("只有系统管理员才能清除日志！"), this);
        return;
    }
    if (Messages::messageBox(QStringLiteral("是否真的清除所有日志？"), windowTitle(),
                             Messages::MbYesNo, Messages::IconQuestion, this) != Messages::IdYes)
        return;
    // A negative answer from ClearWorkLog shows the same refusal as the permission check.
    if (ClearWorkLog(m_conn, m_operatorCode) < 0) {
        Messages::showMessage(QStringLiteral("只有系统管理员才能清除日志！"), this);
        return;
    }
    // The grid is not requeried, so rows read before the clearing stay on screen.
    Messages::showMessage(QStringLiteral("日志清理完毕！"), this);
}

void TQueryForm::guarded(const std::function<void()> &command)
{
    try {
        command();
    } catch (const std::exception &e) {
        Messages::showError(QString::fromUtf8(e.what()), this);
    }
}
