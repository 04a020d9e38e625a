#include "TMonthrollForm.h"

#include "Application.h"
#include "KvCellFormat.h"
#include "KvInplaceEdit.h"
#include "KvKeys.h"
#include "KvStringGrid.h"
#include "Messages.h"
#include "NumberFormat.h"
#include "Print.h"
#include "PubUnitModule.h"
#include "ReportGrid.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

// The column captions; the two typed columns take theirs from MonthClose, whose refusals
// name them.
QStringList captions()
{
    return {QStringLiteral("员工编码"),     QStringLiteral("员工名称"),
            QStringLiteral("材料类型编码"), QStringLiteral("材料类型名称"),
            QStringLiteral("期初重量"),     QStringLiteral("领料重量"),
            QStringLiteral("退料重量"),     QStringLiteral("帐面在手重量"),
            MonthClose::weighedCaption(),   QStringLiteral("实际损耗"),
            QStringLiteral("计划损耗"),     QStringLiteral("超计划损耗"),
            MonthClose::bonusCaption(),     QStringLiteral("应发工资"),
            QStringLiteral("实发工资")};
}

// The shade of the row being typed, so that the row is seen whichever of its cells was
// clicked.
const QColor TypingRowColor(255, 255, 225);

QString number(double v)
{
    return QString::number(v, 'g', 17);
}

} // namespace

std::function<void(const ReportGrid &, bool, QWidget *)> &TMonthrollForm::reportWindow()
{
    static std::function<void(const ReportGrid &, bool, QWidget *)> handler;
    return handler;
}

QString TMonthrollForm::title()
{
    return MonthClose::moduleText();
}

QString TMonthrollForm::confirmCloseText(const QString &period, const QString &next)
{
    return QStringLiteral("是否结转帐期%1？结转后当前帐期改为%2，帐期%1的单据不能再保存、审核或删除。")
        .arg(period, next);
}

QString TMonthrollForm::lastDayText(const QString &next)
{
    const QDate first = QDate::fromString(next + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    return QStringLiteral("今天是本帐期的最后一天：结转后，今天不能再保存单据，要到%1（帐期%2）才能保存。")
        .arg(first.toString(QStringLiteral("yyyy-MM-dd")), next);
}

QString TMonthrollForm::confirmReopenText(const QString &period)
{
    return QStringLiteral("是否反结转帐期%1？").arg(period);
}

QString TMonthrollForm::serverBackupText()
{
    return QStringLiteral("数据库在服务器上，结转前请先在服务器上备份数据库。是否已经备份并继续结转？");
}

QString TMonthrollForm::backupText(const QString &file)
{
    return QStringLiteral("结转前的数据库已经备份到：%1").arg(file);
}

QString TMonthrollForm::closedText(const QString &next)
{
    return QStringLiteral("结转完成，当前帐期为%1。").arg(next);
}

QString TMonthrollForm::reopenedText(const QString &period)
{
    return QStringLiteral("反结转完成，当前帐期为%1。").arg(period);
}

QString TMonthrollForm::checkPassedText()
{
    return QStringLiteral("检查通过，可以结转。");
}

QString TMonthrollForm::decimalsText(const QString &staff, const QString &type, int decimals)
{
    return QStringLiteral("员工%1材料类型%2的实称重量或奖罚金额的小数位数超过%3位！")
        .arg(staff, type)
        .arg(decimals);
}

QString TMonthrollForm::reproposedText(const QStringList &rows)
{
    const int shown = 10;
    QString list = rows.mid(0, shown).join(QStringLiteral("、"));
    if (rows.size() > shown)
        list += QStringLiteral("等%1行").arg(rows.size());
    return QStringLiteral("以下员工/材料类型的帐面在手重量在反结转后已经变动，实称在手重量和"
                          "奖罚金额已按帐面重新提出：%1")
        .arg(list);
}

TMonthrollForm::TMonthrollForm(Connection &conn, const QString &operatorCode, QWidget *parent)
    : QWidget(parent), m_conn(conn), m_operatorCode(operatorCode), m_month(conn)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("TMonthrollForm"));
    setWindowTitle(title());

    // The commands of the weigh-in (toGrid) give the keyboard back to the grid once done,
    // whatever they said: typing goes on there, and Space does not run the command again.
    auto button = [this](QPushButton *&b, const char *name, const QString &caption,
                         void (TMonthrollForm::*slot)(), bool toGrid) {
        b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, [this, slot, toGrid] {
            guarded([this, slot] { (this->*slot)(); });
            if (toGrid)
                backToGrid();
        });
    };
    button(BtnCheck, "BtnCheck", QStringLiteral("检查"), &TMonthrollForm::BtnCheckClick, true);
    button(BtnClose, "BtnClose", QStringLiteral("结转"), &TMonthrollForm::BtnCloseClick, true);
    button(BtnReopen, "BtnReopen", QStringLiteral("反结转"), &TMonthrollForm::BtnReopenClick, true);
    button(BtnPreview, "BtnPreview", QStringLiteral("预览"), &TMonthrollForm::BtnPreviewClick,
           false);
    button(BtnPrint, "BtnPrint", QStringLiteral("打印"), &TMonthrollForm::BtnPrintClick, false);
    BtnExit = new QPushButton(QStringLiteral("退出"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);

    LblPeriod = new QLabel(this);
    LblPeriod->setObjectName(QStringLiteral("LblPeriod"));
    LblNext = new QLabel(this);
    LblNext->setObjectName(QStringLiteral("LblNext"));
    auto *lblRate = new QLabel(QStringLiteral("奖罚单价（元/克）："), this);
    EdtJfdj = new QLineEdit(this);
    EdtJfdj->setObjectName(QStringLiteral("EdtJfdj"));
    EdtJfdj->setMaximumWidth(80);
    lblRate->setBuddy(EdtJfdj);
    button(BtnRate, "BtnRate", QStringLiteral("设置单价"), &TMonthrollForm::BtnRateClick, true);
    connect(EdtJfdj, &QLineEdit::returnPressed, BtnRate, &QPushButton::click);
    LblReproposed = new QLabel(this);
    LblReproposed->setObjectName(QStringLiteral("LblReproposed"));
    LblReproposed->setWordWrap(true);
    LblReproposed->setVisible(false);

    Grid = new TKvStringGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setColCount(ColumnCount);
    Grid->setRowCount(2);
    Grid->setFixedRows(1);
    Grid->setFixedCols(0);
    Grid->setDefaultRowHeight(20);
    Grid->setOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing |
                     goEditing | goAlwaysShowEditor);
    Grid->setGrid3D(false);
    Grid->setLineColor(KvColor::clGreen);
    Grid->setReverseLineColor(KvColor::clNavy);
    Grid->setHCol(captions());
    for (int c = 0; c < ColumnCount; ++c)
        Grid->setColWidths(c, c < ColOpening ? 90 : 84);
    // Only the weighed weight and the bonus of a staff member's row can be typed: the
    // editor goes to no other cell (placeEditor puts it on one of these).
    Grid->OnSelectCell = [this](QObject *, int col, int row, bool &canSelect) {
        canSelect = m_placing || typedCell(col, row);
    };
    // A click anywhere on a staff row takes the editor to that row: to its bonus when the
    // bonus is clicked, else to its weighed weight. The header and the totals row leave it.
    Grid->OnMouseDown = [this](QObject *, Qt::MouseButton button, Qt::KeyboardModifiers, int x,
                               int y) {
        const QPoint cell = Grid->MouseCoord(x, y);
        if (button == Qt::LeftButton && cell.x() >= 0 && staffRow(cell.y()))
            moveEditor(cell.x() == ColBonus ? ColBonus : ColWeighed, cell.y());
    };
    Grid->OnGetCellColor = [this](QObject *, int row, int, TGridDrawState, QBrush &brush,
                                  TKvFont &) {
        if (row == Grid->Row() && staffRow(row))
            brush = QBrush(TypingRowColor);
    };
    Grid->OnSetEditText = [this](QObject *, int col, int row, const QString &value) {
        cellEdited(col, row, value);
    };
    // Every move of the current cell ends in OnClick.
    Grid->OnClick = [this](QObject *) { editorMoved(); };
    // Leaving the grid for a button leaves the editor over its cell: the value as shown.
    Grid->OnExit = [this](QObject *) { showTyped(Grid->Col(), Grid->Row()); };
    Grid->OnKeyDown = [this](QObject *, int &key, Qt::KeyboardModifiers shift) {
        keyMove(key, shift);
    };
    // Enter takes the figure and goes on to the next row's.
    Grid->OnKeyPress = [this](QObject *, QChar &key) {
        if (key != QChar(13))
            return;
        key = QChar(0);
        takeTyped();
    };
    Grid->OnGetAlignment = [](QObject *, int row, int col, TAlignment &a) {
        a = row == 0 ? taCenter : col >= ColOpening ? taRightJustify : taLeftJustify;
    };

    GridCheck = new TKvStringGrid(this);
    GridCheck->setObjectName(QStringLiteral("GridCheck"));
    GridCheck->setColCount(6);
    GridCheck->setFixedRows(1);
    GridCheck->setFixedCols(0);
    GridCheck->setHCol({QStringLiteral("合计表"), QStringLiteral("行"), QStringLiteral("栏目"),
                        QStringLiteral("合计表中"), QStringLiteral("应为"),
                        QStringLiteral("核对依据")});
    GridCheck->setVisible(false);

    auto *bar = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(LblPeriod), static_cast<QWidget *>(LblNext),
                       static_cast<QWidget *>(lblRate), static_cast<QWidget *>(EdtJfdj),
                       static_cast<QWidget *>(BtnRate)})
        bar->addWidget(w);
    bar->addStretch();
    for (QPushButton *b : {BtnCheck, BtnClose, BtnReopen, BtnPreview, BtnPrint, BtnExit})
        bar->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(LblReproposed);
    layout->addWidget(Grid, 3);
    layout->addWidget(GridCheck, 1);
}

void TMonthrollForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    guarded([this] {
        WriteWorkLog(m_conn, m_operatorCode, title(),
                     QStringLiteral("进入") + title() + QStringLiteral("模块"));
        Refresh();
    });
    // What is typed first is the first weighed weight.
    backToGrid();
}

void TMonthrollForm::guarded(const std::function<void()> &command)
{
    try {
        Grid->CommitEditor(); // a command takes the cell being typed as it shows
        command();
    } catch (const MonthRefused &e) {
        Messages::showMessage(e.text(), this);
    } catch (const std::exception &e) {
        Messages::showError(QString::fromUtf8(e.what()), this);
    }
}

void TMonthrollForm::Refresh()
{
    m_period = m_month.currentPeriod();
    Application::announcePeriod(m_period); // the status bar and other windows follow
    LblPeriod->setText(QStringLiteral("当前帐期：") + m_period);
    LblNext->setText(QStringLiteral("结转到：") + MonthClose::nextPeriod(m_period));
    const QString weight = ReadSysParam(m_conn, QStringLiteral("Jb_zljd"), QStringLiteral("2"));
    m_weightFormat = weight;
    // The typed columns keep the text as typed, so that a text that is no number reaches
    // the close to be refused instead of turning into 0.
    QStringList formats;
    for (int c = 0; c < ColumnCount; ++c)
        formats << (c < ColOpening || c == ColWeighed || c == ColBonus ? QStringLiteral("S")
                    : c == ColWages || c == ColPaid                    ? QStringLiteral("2")
                                                                       : weight);
    Grid->setColProperty(formats);
    m_rate = m_month.bonusRate();
    EdtJfdj->setText(QString::number(m_rate, 'g', 15));
    m_rows = m_month.rows();
    m_bonusTyped.clear();
    QStringList reproposed;
    for (const SettlementRow &r : std::as_const(m_rows)) {
        m_bonusTyped.append(r.fromSettlement);
        if (r.reproposed)
            reproposed << r.staff + QLatin1Char('/') + r.type;
    }
    LblReproposed->setText(reproposed.isEmpty() ? QString() : reproposedText(reproposed));
    LblReproposed->setVisible(!reproposed.isEmpty());
    m_weighedTyped.fill(false, m_rows.size());
    {
        // Fewer rows may take the current cell to the totals row: placeEditor moves it on.
        const QScopedValueRollback<bool> placing(m_placing, true);
        Grid->setRowCount(int(m_rows.size()) + 2);
    }
    for (int i = 0; i < m_rows.size(); ++i)
        showRow(i + 1, m_rows.at(i));
    showTotals();
    GridCheck->setVisible(false);
    placeEditor();
}

bool TMonthrollForm::staffRow(int row) const
{
    return row >= 1 && row <= m_rows.size();
}

bool TMonthrollForm::typedCell(int col, int row) const
{
    return (col == ColWeighed || col == ColBonus) && staffRow(row);
}

QString TMonthrollForm::typedFormat(int col) const
{
    return col == ColWeighed ? QString::number(std::max(0, m_weightFormat.toInt()))
                             : QStringLiteral("2");
}

void TMonthrollForm::placeEditor()
{
    m_editCell = QPoint(-1, -1);
    if (m_rows.isEmpty()) {
        // Nothing to weigh: no cell takes text, not even the totals row the cursor is on.
        Grid->setEditingActive(false);
        Grid->setOptions(Grid->Options() & ~goEditing);
        return;
    }
    Grid->setOptions(Grid->Options() | goEditing);
    moveEditor(ColWeighed, 1);
    Grid->setEditingActive(true);
    m_editCell = QPoint(Grid->Col(), Grid->Row());
    if (TInplaceEdit *editor = Grid->InplaceEditor()) // it only stands on figures
        editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    selectEditor();
}

void TMonthrollForm::moveEditor(int col, int row)
{
    Grid->CommitEditor();
    if (QPoint(col, row) == QPoint(Grid->Col(), Grid->Row())) {
        showTyped(col, row); // taken as a move would take it
    } else {
        // From a code cell or the totals row both coordinates change: let the move pass.
        // The row first: the column then moves within a row that exists.
        const QScopedValueRollback<bool> placing(m_placing, true);
        Grid->setRow(row);
        Grid->setCol(col);
    }
    selectEditor();
}

void TMonthrollForm::selectEditor()
{
    if (TInplaceEdit *editor = Grid->InplaceEditor(); editor && Grid->EditingActive())
        editor->selectAll();
}

void TMonthrollForm::takeTyped()
{
    const int col = Grid->Col(), row = Grid->Row();
    if (!typedCell(col, row))
        return;
    // Down the column, the order of weighing; the last row stays, its figure selected.
    moveEditor(col, typedCell(col, row + 1) ? row + 1 : row);
}

void TMonthrollForm::keyMove(int &key, Qt::KeyboardModifiers shift)
{
    using namespace KvKey;
    const int col = Grid->Col(), row = Grid->Row();
    if (!typedCell(col, row))
        return;
    const bool ctrl = shift & Qt::ControlModifier;
    const int last = int(m_rows.size());
    // The grid's PageDown goes down by the rows in view less one.
    const int page = std::max(1, Grid->VisibleRowCount() - 1);
    int to;
    if (ctrl && (key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT))
        to = row; // the grid would scroll the view past the editor's cell, left behind
    else if (ctrl && key == VK_HOME)
        to = 1;
    else if (ctrl && key == VK_END)
        to = last;
    else if (!ctrl && key == VK_NEXT && row + page > last)
        to = last; // the totals row would refuse it
    else
        return;
    key = 0;
    moveEditor(col, to);
}

void TMonthrollForm::backToGrid()
{
    if (!m_rows.isEmpty())
        moveEditor(ColWeighed, staffRow(Grid->Row()) ? Grid->Row() : 1);
    Grid->setFocus();
    selectEditor(); // again: taking the focus may have moved the caret
}

void TMonthrollForm::editorMoved()
{
    const QPoint now(Grid->Col(), Grid->Row());
    if (now == m_editCell)
        return;
    const QPoint left = m_editCell;
    m_editCell = now;
    if (now.y() != left.y())
        Grid->viewport()->update(); // the shade goes with the row
    showTyped(left.x(), left.y());
}

void TMonthrollForm::showTyped(int col, int row)
{
    if (!typedCell(col, row))
        return;
    const QString text = Grid->Cells(col, row);
    const QString format = typedFormat(col);
    bool ok = false;
    const double v = parseNumber(text, &ok);
    // A text that is no number, or with more decimals than shown, stays as typed for the
    // close to refuse, naming its row.
    if (!ok || !isValidAmount(v) || !KvCellTakesTyped(format, text))
        return;
    const QString shown = formatNumber(v, format.toInt());
    if (shown != text)
        Grid->setCells(col, row, shown);
}

void TMonthrollForm::showRow(int row, const SettlementRow &r, int typedCol)
{
    const QString texts[] = {r.staff,
                             r.staffName,
                             r.type,
                             r.typeName,
                             number(r.opening),
                             number(r.drawn),
                             number(r.returned),
                             number(r.books()),
                             formatNumber(r.weighed, std::max(0, m_weightFormat.toInt())),
                             number(r.actualLoss()),
                             number(r.planned),
                             number(r.abovePlan()),
                             formatNumber(r.bonus, 2),
                             number(r.wages),
                             number(r.paid())};
    // While typing, the typed cells keep their texts; only a bonus still proposed follows.
    const bool typing = typedCol >= 0;
    for (int c = 0; c < ColumnCount; ++c)
        if (!typing || (c != ColWeighed && c != ColBonus) ||
            (c == ColBonus && typedCol != ColBonus && !m_bonusTyped.value(row - 1)))
            Grid->setCells(c, row, texts[c]);
}

void TMonthrollForm::showTotals()
{
    const int row = int(m_rows.size()) + 1;
    double sums[ColumnCount] = {};
    for (const SettlementRow &r : m_rows) {
        const double v[] = {0, 0, 0, 0, r.opening, r.drawn, r.returned, r.books(), r.weighed,
                            r.actualLoss(), r.planned, r.abovePlan(), r.bonus, r.wages, r.paid()};
        for (int c = ColOpening; c < ColumnCount; ++c)
            sums[c] += v[c];
    }
    Grid->setCells(ColStaff, row, QStringLiteral("合计"));
    for (int c = ColStaffName; c < ColOpening; ++c)
        Grid->setCells(c, row, QString());
    for (int c = ColOpening; c < ColumnCount; ++c)
        Grid->setCells(c, row,
                       c == ColWeighed ? formatNumber(sums[c], std::max(0, m_weightFormat.toInt()))
                       : c == ColBonus ? formatNumber(sums[c], 2)
                                       : number(sums[c]));
}

void TMonthrollForm::cellEdited(int col, int row, const QString &value)
{
    if (!typedCell(col, row))
        return;
    // The editor leaving a cell stores its text again: a proposal as shown is not typed.
    const SettlementRow &shown = m_rows.at(row - 1);
    if (col == ColWeighed && !m_weighedTyped.at(row - 1) &&
        value == formatNumber(shown.weighed, typedFormat(col).toInt()))
        return;
    if (col == ColBonus && !m_bonusTyped.at(row - 1) && value == formatNumber(shown.bonus, 2))
        return;
    if (col == ColBonus)
        m_bonusTyped[row - 1] = true; // from now on the bonus is the operator's
    else if (col == ColWeighed)
        m_weighedTyped[row - 1] = true;
    bool ok = false;
    const double v = parseNumber(value, &ok);
    if (!ok || !isValidAmount(v))
        return; // judged when closing
    SettlementRow &r = m_rows[row - 1];
    if (col == ColWeighed) {
        r.weighed = v;
        // Until a bonus is typed, the proposal follows the weigh-in.
        if (!m_bonusTyped.at(row - 1))
            r.bonus = proposedBonus(row - 1);
    } else if (col == ColBonus) {
        r.bonus = v;
    } else {
        return;
    }
    showRow(row, r, col);
    showTotals();
}

double TMonthrollForm::proposedBonus(int i) const
{
    return m_rate == 0 ? 0.0 : -m_rows.at(i).abovePlan() * m_rate;
}

void TMonthrollForm::BtnRateClick()
{
    m_month.setBonusRate(EdtJfdj->text(), m_operatorCode);
    m_rate = m_month.bonusRate();
    EdtJfdj->setText(QString::number(m_rate, 'g', 15));
    // Every bonus still proposed follows the new rate; typed cells keep their texts.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_bonusTyped.at(i))
            continue;
        m_rows[i].bonus = proposedBonus(i);
        showRow(i + 1, m_rows.at(i), ColWeighed);
    }
    showTotals();
}

QStringList TMonthrollForm::closeRefusals(QVector<SettlementRow> &rows)
{
    MonthCheck check;
    QStringList out = m_month.refusals(m_period, m_operatorCode, check);
    showDifferences(check);
    rows = m_rows;
    const int weightDecimals = std::max(0, m_weightFormat.toInt());
    for (int i = 0; i < rows.size(); ++i) {
        SettlementRow &r = rows[i];
        const QString weighedText = Grid->Cells(ColWeighed, i + 1);
        const QString bonusText = Grid->Cells(ColBonus, i + 1);
        bool okWeight = false, okBonus = false;
        const double weighed = parseNumber(weighedText, &okWeight);
        const double bonus = parseNumber(bonusText, &okBonus);
        if (!okWeight || !isValidAmount(weighed))
            out << MonthClose::amountText(r.staff, r.type, MonthClose::weighedCaption(),
                                          weighedText);
        else if (weighed < 0 && (m_weighedTyped.at(i) || r.books() >= 0))
            out << MonthClose::negativeWeightText(r.staff, r.type);
        else if (!KvCellTakesTyped(m_weightFormat, weighedText))
            out << decimalsText(r.staff, r.type, weightDecimals);
        else if (m_weighedTyped.at(i) || weighed >= 0) // an untyped weight below zero: the books
            r.weighed = weighed;
        if (!okBonus || !isValidAmount(bonus))
            out << MonthClose::amountText(r.staff, r.type, MonthClose::bonusCaption(), bonusText);
        else if (!KvCellTakesTyped(QStringLiteral("2"), bonusText))
            out << decimalsText(r.staff, r.type, 2);
        else
            r.bonus = bonus;
    }
    out.removeDuplicates(); // one decimals refusal for a row whose two figures have too many
    return out;
}

void TMonthrollForm::showDifferences(const MonthCheck &check)
{
    GridCheck->setRowCount(int(check.differences.size()) + 1);
    for (int i = 0; i < check.differences.size(); ++i) {
        const MonthCheck::Difference &d = check.differences.at(i);
        const QString texts[] = {d.table, d.key, d.column, number(d.stored), number(d.expected),
                                 d.against};
        for (int c = 0; c < 6; ++c)
            GridCheck->setCells(c, i + 1, texts[c]);
    }
    GridCheck->setVisible(!check.differences.isEmpty());
}

void TMonthrollForm::BtnCheckClick()
{
    QVector<SettlementRow> rows;
    const QStringList refused = closeRefusals(rows);
    Messages::showMessage(refused.isEmpty() ? checkPassedText() : refused.join(QLatin1Char('\n')),
                          this);
}

void TMonthrollForm::BtnCloseClick()
{
    QVector<SettlementRow> rows;
    if (const QStringList refused = closeRefusals(rows); !refused.isEmpty())
        throw MonthRefused(refused.join(QLatin1Char('\n')));
    const QString next = MonthClose::nextPeriod(m_period);
    QString confirm = confirmCloseText(m_period, next);
    if (m_month.onLastDay(m_period))
        confirm += QLatin1Char('\n') + lastDayText(next);
    if (Messages::messageBox(confirm, title(), Messages::MbYesNo, Messages::IconQuestion, this) !=
        Messages::IdYes)
        return;
    // A backup that fails stops here: nothing is closed without its copy.
    QString backup;
    if (Connection::isEmbedded(m_conn.config().ServerName))
        backup = m_month.backup();
    else if (Messages::messageBox(serverBackupText(), title(), Messages::MbYesNo,
                                  Messages::IconWarning, this) != Messages::IdYes)
        return;
    try {
        m_month.close(m_period, rows, m_operatorCode);
    } catch (const MonthRefused &) {
        showDifferences(m_month.check());
        throw;
    }
    Refresh();
    QString text = closedText(next);
    if (!backup.isEmpty())
        text += QLatin1Char('\n') + backupText(backup);
    Messages::showMessage(text, this);
}

void TMonthrollForm::BtnReopenClick()
{
    if (!m_month.mayClose(m_operatorCode))
        throw MonthRefused(MonthClose::notAdministratorText());
    // Nothing to reopen is said at once, without asking about a period that never was.
    const QString previous = m_month.reopenablePeriod();
    if (Messages::messageBox(confirmReopenText(previous), title(), Messages::MbYesNo,
                             Messages::IconQuestion, this) != Messages::IdYes)
        return;
    m_month.reopen(m_operatorCode);
    Refresh();
    Messages::showMessage(reopenedText(m_period), this);
}

void TMonthrollForm::PrintGrid(bool preview)
{
    if (m_rows.isEmpty())
        return;
    const ReportGrid grid = ReportGrid::fromGrid(*Grid);
    if (const auto &report = reportWindow()) {
        report(grid, preview, this);
        return;
    }
    TFrmPrint print;
    ReportFont big;
    big.Name = QStringLiteral("宋体");
    big.Size = 20;
    big.Bold = true;
    big.Underline = true;
    big.Color = 0x0000FF;
    ReportFont small;
    small.Name = QStringLiteral("宋体");
    small.Size = 10;
    print.AddHead(true, big, 20.0, 0.0, 2, QStringLiteral("员工工资结算表"));
    print.AddHead(true, small, 5.0, 0.0, 2, QStringLiteral("结算帐期：") + m_period);
    print.AddFoot(true, small, 10.0, 0.0, 0,
                  QStringLiteral("制单人：") + GetOperatorName(m_conn, m_operatorCode));
    print.AddFoot(true, small, 10.0, 0.0, 1,
                  QStringLiteral("制作时间：") +
                      GetServerDate(m_conn).toString(QStringLiteral("yyyy-MM-dd")));
    print.AddFoot(true, small, 10.0, 0.0, 2, QStringLiteral("共%P页 第%p页"));
    print.SetDataSource(grid);
    print.LastShowTotal = true;
    print.ModuleName = title();
    print.Initialize();
    for (int i = 0; i < ColumnCount && i < print.cols().size(); ++i)
        print.cols()[i].ColAlign = i >= ColOpening ? 1 : 0;
    if (preview)
        print.ShowModal();
    else
        print.OnlyPrint();
}
