/*
 * Builds the process-step window on the records frame. The tree lists every step under one root,
 * and the fields show the selected step. A three-column grid below the fields holds the loss rates
 * per material type and is shown only for the by-type loss method. Whether Delete is enabled also
 * serves as the mode flag: disabled means a new step is being typed, enabled means the selected
 * step is edited. Saving gathers the fields and the grid into a StepInput and hands it to
 * StepBook, which runs the checks and the writes; a refusal comes back naming the field or grid
 * row to focus.
 */
#include "TStepbookform.h"

#include "DateText.h"
#include "DropDown.h"
#include "KvInplaceEdit.h"
#include "KvKeys.h"
#include "KvStringGrid.h"
#include "Messages.h"
#include "Modal.h"
#include "NumberFormat.h"
#include "PubSelectLx.h"
#include "Troppop.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace KvKey;

namespace {
const QString Caption = QStringLiteral("提示窗");

void tell(const QString &text, QWidget *parent)
{
    // Every message of the window uses the caption 提示窗 and a single OK button.
    Messages::messageBox(text, Caption, Messages::MbOk, Messages::IconInformation, parent);
}
} // namespace

const RecordsTable &TStepbookform::records()
{
    // A function-local static shared by every window of this class and built on first use.
    static const RecordsTable t{
        .className = "TStepbookform",
        .caption = "工序档案",
        .moduleName = "工序档案",
        .logModule = "工序档案",
        .openLog = "进入工序档案",
        .closeLog = {},
        .treeHeading = "工序编码和名称",
        .fieldHeading = "工序内容",
        .root = "所有工序",
        .queryRoot = {},
        .nodeSeparator = " ",
        .codeField = "f_gxbm",
        .nameField = "f_gxmc",
        .table = "tbda_gx",
        .listAll = "select f_gxbm,f_gxmc from tbda_gx order by f_gxbm",
        .selectOne = "select * from tbda_gx where f_gxbm=?",
        .codeExists = {},
        // Read and written by StepBook, with the loss method and the loss grid.
        .fields = {{"ed_gxbm", "工 序  编 码:", "f_gxbm", 4, RecordsField::Code},
                   {"ed_gxmc", "工 序  名 称:", "f_gxmc", 60, RecordsField::Name},
                   {"ed_zjf", "助   记   符:", "f_zjf", 20},
                   {"Cob_shjsfs",
                    "损耗结算方式:",
                    "f_shjsff",
                    0,
                    RecordsField::Choice,
                    FieldKeys::Enter::Next,
                    {"1.实耗", "2.固定", "3.按款式"}},
                   {"ed_shl", "损   耗   率:", "f_shl", 20},
                   {"ed_gzdj", "工 资  单 价:", "f_gzdj", 20},
                   {"ed_bz", "备        注:", "f_bz", 20}},
        .fieldNote = {},
        .columns = {{"工序编码", "f_gxbm", 0},
                    {"工序名称", "f_gxmc", 0},
                    {"助记符", "f_zjf", 0},
                    {"损耗结算方式", "f_shjsff", 0},
                    {"损耗率", "f_shl", 1},
                    {"工资单价", "f_gzdj", 1},
                    {"备注", "f_bz", 0}},
        .keys = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F8, Qt::Key_F9, Qt::Key_Escape},
        .exitQuestion = "是否退出工序档案",
        .exitCaption = "提示窗",
        .proposal = RecordsTable::Proposal::FourDigits,
        .query = false,
        .refreshClearsQuery = false,
        .querySelect = {},
        .queryGroup = {},
        .queryNodeSeparator = " ",
        .printTitle = "工  序  档  案",
        .printDate = RecordsTable::PrintDate::Workstation,
        .fullReport = false,
        .reportMode = 1,
        .helpLines = {"快捷键:", " ", "      F2  存盘", "      F3  删除", "      F4  新增",
                      "      F8  预览", "      F9  打印", "      Esc 关闭"},
    };
    return t;
}

TStepbookform::TStepbookform(Connection &conn, const QString &operatorCode, QWidget *parent)
    : TRecordsForm(records(), conn, operatorCode, parent), m_steps(conn, operatorCode)
{
    TrVw->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    TrVw->setSortingEnabled(true);
    TrVw->sortByColumn(0, Qt::AscendingOrder);
    // The tree's filter runs TrVwEnter when the tree gains focus, and TrVwClick on key release, so
    // moving with the arrow keys shows the step.
    TrVw->installEventFilter(this);
    connect(TrVw, &QTreeWidget::itemClicked, this, [this] { guarded([this] { TrVwClick(); }); });

    ed_gxbm = edit("ed_gxbm");
    ed_gxmc = edit("ed_gxmc");
    ed_zjf = edit("ed_zjf");
    // The box is fetched as a plain widget and cast to QComboBox; it is the Choice field of the
    // table.
    Cob_shjsfs = qobject_cast<QComboBox *>(box("Cob_shjsfs"));
    Cob_shjsfs->installEventFilter(this);
    DropDown::openBelow(Cob_shjsfs);
    ed_shl = edit("ed_shl");
    ed_gzdj = edit("ed_gzdj");
    ed_bz = edit("ed_bz");
    // Any change of the loss method, whether by mouse or by setCurrentIndex in code, reshapes the
    // rate field and the grid through showdzgrid.
    connect(Cob_shjsfs, &QComboBox::currentIndexChanged, this,
            [this] { guarded([this] { showdzgrid(); }); });
    // The rate and wage fields are filtered so that leaving them reformats their text.
    ed_shl->installEventFilter(this);
    ed_gzdj->installEventFilter(this);

    // Below the fields: the loss rates per material type.
    PnlDz = new QFrame(PnlFields);
    PnlDz->setObjectName(QStringLiteral("PnlDz"));
    auto *heading = new QLabel(QStringLiteral("工序款式对照"), PnlDz);
    heading->setObjectName(QStringLiteral("LblDz"));
    DzGrid = new TKvStringGrid(PnlDz);
    DzGrid->installEventFilter(this);
    DzGrid->setObjectName(QStringLiteral("DzGrid"));
    DzGrid->setColCount(3);
    // One heading row and one data row, the shape that emptyGrid returns to.
    DzGrid->setRowCount(2);
    DzGrid->setFixedRows(1);
    DzGrid->setFixedCols(0);
    DzGrid->setDefaultRowHeight(20);
    DzGrid->setGrid3D(false);
    DzGrid->setLineColor(KvColor::clGreen);
    DzGrid->setOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goEditing |
                       goAlwaysShowEditor);
    const int widths[] = {85, 172, 112};
    for (int c = 0; c < 3; ++c)
        DzGrid->setColWidths(c, widths[c]);
    DzGrid->setHCol(
        {QStringLiteral("材料类型编码"), QStringLiteral("材料类型名称"), QStringLiteral("损耗率")});
    // m_precision here is the value from before FormShow, which sets the column property again
    // once the precision has been read.
    DzGrid->setColProperty({QStringLiteral("S"), QStringLiteral("S"), m_precision});
    DzGrid->OnGetCellColor = [](QObject *, int row, int, TGridDrawState, QBrush &, TKvFont &font) {
        font.Color = row == 0 ? KvColor::clGreen : KvColor::clNavy;
    };
    DzGrid->OnGetAlignment = [](QObject *, int row, int col, TAlignment &a) {
        a = row == 0 ? taCenter : col == 2 ? taRightJustify : taLeftJustify;
    };
    // Selecting a cell switches the editor off for the name column. Leaving the grid switches it
    // back on, as for column 0.
    DzGrid->OnSelectCell = [this](QObject *, int col, int, bool &) { DzGridSelectCell(col); };
    DzGrid->OnExit = [this](QObject *) { DzGridSelectCell(0); };
    // key is passed by reference so that DzGridKeyDown can swallow Enter by setting it to 0.
    DzGrid->OnKeyDown = [this](QObject *, int &key, Qt::KeyboardModifiers) {
        guarded([&] { DzGridKeyDown(key); });
    };
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("删行"));
    N1->setObjectName(QStringLiteral("N1"));
    connect(N1, &QAction::triggered, this, [this] { guarded([this] { N1Click(); }); });
    DzGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right-click opens the delete-row menu at the pointer.
    connect(DzGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(DzGrid->mapToGlobal(pos)); });
    auto *dz = new QVBoxLayout(PnlDz);
    dz->setContentsMargins(0, 4, 0, 0);
    dz->addWidget(heading);
    dz->addWidget(DzGrid, 1);
    // The grid panel joins the fields' layout, with stretch 2, only when that layout is a
    // QVBoxLayout.
    if (auto *fields = qobject_cast<QVBoxLayout *>(PnlFields->layout()))
        fields->addWidget(PnlDz, 2);
    // Hidden until the by-type method is chosen.
    PnlDz->setVisible(false);

    RopWin1->Lines = records().helpLines;
}

// ---- Opening and the tree ---------------------------------------------------------------

void TStepbookform::FormShow()
{
    TRecordsForm::FormShow(); // the log row of the opening
    // The decimals are set before showtree and clearalltext, so the zeros written into the rate
    // field already use them.
    m_precision = m_steps.lossPrecision();
    m_steps.setLossDecimals(StepBook::decimalsOf(m_precision));
    showtree();
    clearalltext();
    DzGrid->ColProperty() = {QStringLiteral("S"), QStringLiteral("S"), m_precision};
}

void TStepbookform::showtree()
{
    // The tree is rebuilt from scratch, so the previous selection is lost.
    TrVw->clear();
    QTreeWidgetItem *root = addNode(nullptr, QString(), records().root);
    for (const auto &[code, name] : m_steps.steps())
        addNode(root, code, code + ' ' + name);
}

QTreeWidgetItem *TStepbookform::selectedStep() const
{
    QTreeWidgetItem *node = TrVw->currentItem();
    // The root has no code and gives nullptr, so callers treat it as no step selected.
    return node && !nodeCode(node).isEmpty() ? node : nullptr;
}

void TStepbookform::TbRefreshClick()
{
    // Refresh only rebuilds the tree; the fields keep what they show.
    showtree();
}

void TStepbookform::TrVwEnter()
{
    // Giving focus to the tree ends add mode: Delete is enabled again and the code field is
    // locked.
    TbDelete->setEnabled(true);
    ed_gxbm->setEnabled(false);
}

void TStepbookform::TrVwClick()
{
    QTreeWidgetItem *node = selectedStep();
    if (!node) {
        clearalltext();
        return;
    }
    const auto step = m_steps.load(nodeCode(node));
    // A step that is gone is reported and the fields are cleared, but its node stays in the tree.
    if (!step) {
        tell(StepBook::goneText(), this);
        clearalltext();
        return;
    }
    ed_gxbm->setText(step->code);
    ed_gxmc->setText(step->name);
    ed_zjf->setText(step->mnemonic);
    // A stored mode outside 0 to 2 shows as the nearest of the three items; 5, for example, shows
    // as 3.按款式.
    Cob_shjsfs->setCurrentIndex(qBound(0, step->lossMode, 2));
    // showdzgrid runs before the rate is written, because for the non-fixed modes it overwrites
    // ed_shl with zero. The explicit call also covers an index that did not change, when no signal
    // fires.
    showdzgrid();
    ed_shl->setText(lossFormat(step->lossRate));
    ed_gzdj->setText(formatNumber(step->wage, 2));
    ed_bz->setText(step->remark);
    // The loss grid shows this step's own rows only, and only for the by-type method.
    emptyGrid();
    if (step->lossMode == LossByType) {
        // The grid keeps its two rows for zero or one loss row. Three loss rows make four grid
        // rows, the heading included.
        if (step->losses.size() > 1)
            DzGrid->setRowCount(int(step->losses.size()) + 1);
        for (int i = 0; i < step->losses.size(); ++i) {
            const StepLoss &l = step->losses.at(i);
            DzGrid->setCells(0, i + 1, l.typeCode);
            DzGrid->setCells(1, i + 1, l.typeName);
            DzGrid->setCells(2, i + 1, lossFormat(l.rate));
        }
    }
}

// ---- Fields and the loss grid -----------------------------------------------------------

QString TStepbookform::lossFormat(double value) const
{
    return formatNumber(value, m_steps.lossDecimals());
}

void TStepbookform::reformat(QLineEdit *edit, int decimals)
{
    const double v = StepBook::TextToFloat(edit->text());
    // A text that is no number reads as 0 and comes back as 0 in the format. A value that fails
    // isValidAmount is left as typed.
    edit->setText(isValidAmount(v) ? formatNumber(v, decimals) : edit->text());
}

void TStepbookform::emptyGrid()
{
    // Data rows start at 1, so the heading is left alone. Cells are emptied before the grid
    // shrinks back to three columns and two rows.
    for (int r = 1; r < DzGrid->RowCount(); ++r)
        for (int c = 0; c < DzGrid->ColCount(); ++c)
            DzGrid->setCells(c, r, QString());
    DzGrid->setColCount(3);
    DzGrid->setRowCount(2);
}

void TStepbookform::clearalltext()
{
    for (QLineEdit *e : {ed_gxbm, ed_gxmc, ed_zjf, ed_bz})
        e->clear();
    // Index 0 is the actual-loss method, so the rate becomes zero and locked and the grid is
    // hidden.
    Cob_shjsfs->setCurrentIndex(0);
    showdzgrid();
    emptyGrid(); // nothing of the step shown before stays behind in the hidden grid
    ed_shl->setText(lossFormat(0));
    ed_gzdj->setText(formatNumber(0, 2));
}

void TStepbookform::showdzgrid()
{
    const int mode = Cob_shjsfs->currentIndex();
    // Only the fixed method keeps a typed rate; the other two methods leave the rate at zero.
    if (mode != LossFixed)
        ed_shl->setText(lossFormat(0));
    ed_shl->setEnabled(mode == LossFixed);
    PnlDz->setVisible(mode == LossByType);
    // Switching to by-type starts from an empty grid, so rows typed earlier are dropped. TrVwClick
    // fills the grid afterwards.
    if (mode == LossByType)
        emptyGrid();
}

void TStepbookform::DzGridSelectCell(int col)
{
    // Column 1 only shows the type name: no editor there.
    TGridOptions o = DzGrid->Options();
    if (col == 1)
        o &= ~TGridOptions(goEditing | goAlwaysShowEditor);
    else
        o |= goEditing | goAlwaysShowEditor;
    // The options are set only when they actually change.
    if (o != DzGrid->Options())
        DzGrid->setOptions(o);
}

void TStepbookform::DzGridKeyDown(int &key)
{
    if (key != VK_RETURN)
        return;
    // Enter is swallowed before it is handled, and the editor is committed so that Cells returns
    // what was just typed.
    key = 0;
    DzGrid->CommitEditor();
    const int r = DzGrid->Row();
    switch (DzGrid->Col()) {
    case 0: {
        TFrmPubSelectLx picker(this);
        picker.SetConn(m_conn);
        QString code = DzGrid->Cells(0, r), name;
        // With an answer of 1 the picker opens modally, and its selection is taken only when
        // GetSelected gives 1. With 2, the code and name that CheckInput returned go in directly.
        // Any other answer empties the row's three cells.
        const int answer = picker.CheckInput(code, name, 0);
        if (answer == 1) {
            Modal::exec(picker);
            if (picker.GetSelected(code, name) == 1) {
                DzGrid->setCells(0, r, code);
                DzGrid->setCells(1, r, name);
                DzGrid->setCol(2);
            }
        } else if (answer == 2) {
            DzGrid->setCells(0, r, code);
            DzGrid->setCells(1, r, name);
            DzGrid->setCol(2);
        } else {
            for (int c = 0; c < 3; ++c)
                DzGrid->setCells(c, r, QString());
        }
        break;
    }
    // The name column is not editable, so Enter there moves on to the rate.
    case 1:
        DzGrid->setCol(2);
        break;
    case 2:
        // In the rate column a type code is required, and an empty rate becomes zero. Enter on the
        // last row appends one: with 2 rows and r = 1 the grid grows to 3 rows and the cursor
        // moves to row 2, column 0.
        if (DzGrid->Cells(0, r).isEmpty()) {
            tell(QStringLiteral("材料类型编码不能为空！"), this);
            DzGrid->setCol(0);
            break;
        }
        if (DzGrid->Cells(2, r).isEmpty())
            DzGrid->setCells(2, r, lossFormat(0));
        if (r == DzGrid->RowCount() - 1)
            DzGrid->setRowCount(r + 2);
        DzGrid->setRow(r + 1);
        DzGrid->setCol(0);
        break;
    }
}

void TStepbookform::N1Click()
{
    // With more than one data row, the current row is removed. The only data row is just emptied,
    // so the grid always keeps one.
    if (DzGrid->RowCount() > 2) {
        DzGrid->RemoveRow(DzGrid->Row());
    } else {
        for (int c = 0; c < 3; ++c)
            DzGrid->setCells(c, 1, QString());
    }
}

void TStepbookform::Cob_shjsfsKeyDown(int key)
{
    // Left and Right step through the methods without wrapping, clamped to the first and last
    // item. Enter, Return and Down move to the next field, and Up to the previous one.
    const int i = Cob_shjsfs->currentIndex();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        FieldKeys::moveFocus(Cob_shjsfs, true);
        break;
    case Qt::Key_Up:
        FieldKeys::moveFocus(Cob_shjsfs, false);
        break;
    case Qt::Key_Left:
        Cob_shjsfs->setCurrentIndex(qMax(0, i - 1));
        showdzgrid();
        break;
    case Qt::Key_Right:
        Cob_shjsfs->setCurrentIndex(qMin(Cob_shjsfs->count() - 1, i + 1));
        showdzgrid();
        break;
    default:
        break;
    }
}

bool TStepbookform::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DzGrid && event->type() == QEvent::Resize) {
        // The grid has its new width only once the layouts have placed it, which may be
        // after the window's own resize (or while the grid was hidden).
        stretchDzGrid();
    } else if (watched == TrVw) {
        if (event->type() == QEvent::FocusIn)
            TrVwEnter();
        else if (event->type() == QEvent::KeyRelease)
            guarded([this] { TrVwClick(); });
    } else if ((watched == ed_shl || watched == ed_gzdj) && event->type() == QEvent::FocusOut) {
        // Leaving a rate or wage field writes it back in its format.
        if (watched == ed_shl)
            reformat(ed_shl, m_steps.lossDecimals());
        else
            reformat(ed_gzdj, 2);
    } else if (watched == Cob_shjsfs && event->type() == QEvent::KeyPress) {
        // The form has taken its function keys already; every other key is the box's own.
        const int key = static_cast<QKeyEvent *>(event)->key();
        guarded([&] { Cob_shjsfsKeyDown(key); });
        // Returning true keeps every key press from the box itself, so keys that Cob_shjsfsKeyDown
        // does not handle have no effect.
        return true;
    }
    return TRecordsForm::eventFilter(watched, event);
}

void TStepbookform::stretchDzGrid()
{
    // The name column takes the width that is left. With a grid 400 wide it gets 400 − 85 − 112 −
    // 30 = 173.
    DzGrid->setColWidths(1, DzGrid->width() - DzGrid->ColWidths(0) - DzGrid->ColWidths(2) - 30);
}

// ---- Add, save, delete, exit ------------------------------------------------------------

StepInput TStepbookform::input() const
{
    StepInput in;
    in.code = ed_gxbm->text();
    in.name = ed_gxmc->text();
    in.mnemonic = ed_zjf->text();
    in.lossMode = Cob_shjsfs->currentIndex();
    in.lossRate = ed_shl->text();
    in.wage = ed_gzdj->text();
    in.remark = ed_bz->text();
    // Every data row is passed, blank ones too, so loss index i is grid row i + 1.
    for (int r = 1; r < DzGrid->RowCount(); ++r)
        in.losses.append({DzGrid->Cells(0, r), DzGrid->Cells(1, r), DzGrid->Cells(2, r)});
    return in;
}

bool TStepbookform::save(bool insert)
{
    // The editor is committed first so the cell being edited counts in the input.
    DzGrid->CommitEditor();
    StepInput in = input();
    QTreeWidgetItem *node = selectedStep();
    // update gets the selected node's code and text; with no step selected, both are empty.
    const StepRefusal refusal = insert ? m_steps.insert(in)
                                       : m_steps.update(node ? nodeCode(node) : QString(),
                                                        node ? node->text(0) : QString(), in);
    // The code field shows in.code whatever the outcome, which is the padded code once StepBook
    // has got that far.
    ed_gxbm->setText(in.code);
    if (!refusal)
        return true;
    tell(refusal.text, this);
    switch (refusal.field) {
    case StepRefusal::Code:
        ed_gxbm->setFocus();
        break;
    case StepRefusal::Name:
        ed_gxmc->setFocus();
        break;
    case StepRefusal::LossRate:
        ed_shl->setFocus();
        break;
    case StepRefusal::Wage:
        ed_gzdj->setFocus();
        break;
    case StepRefusal::LossGrid:
        // lossRow indexes StepInput::losses; the + 1 skips the grid's heading row.
        DzGrid->setRow(refusal.lossRow + 1);
        DzGrid->setFocus();
        break;
    case StepRefusal::None:
        break;
    }
    return false;
}

void TStepbookform::TbAddClick()
{
    // Delete enabled means the form is not adding. The first press enters add mode and proposes a
    // code after the selected step; with no step selected, the code field stays empty.
    if (TbDelete->isEnabled()) {
        QTreeWidgetItem *node = selectedStep();
        clearalltext();
        TbDelete->setEnabled(false);
        ed_gxbm->setEnabled(true);
        if (node)
            ed_gxbm->setText(RecordBook::proposeFourDigits(nodeCode(node)));
        ed_gxbm->setFocus();
        return;
    }
    // A press in add mode saves the typed step as an insert, and the form stays in add mode.
    if (!save(true))
        return;
    const QString code = ed_gxbm->text().trimmed();
    QTreeWidgetItem *added = addNode(rootNode(), code, code + ' ' + ed_gxmc->text().trimmed());
    // The current item is still the step selected before the add, not the new node.
    QTreeWidgetItem *node = selectedStep();
    clearalltext();
    // The new node becomes current, and the next code is proposed from it, only when a step was
    // selected and its code gave a proposal. Otherwise the code field stays empty.
    if (node && !RecordBook::proposeFourDigits(nodeCode(node)).isEmpty()) {
        TrVw->setCurrentItem(added);
        ed_gxbm->setText(RecordBook::proposeFourDigits(code));
    }
    ed_gxbm->setFocus();
}

void TStepbookform::TbSaveClick()
{
    // In add mode, Save inserts the step and then leaves add mode.
    if (!TbDelete->isEnabled()) {
        if (!save(true))
            return;
        const QString code = ed_gxbm->text().trimmed();
        // The new step becomes the selected one, so that the next save updates it.
        TrVw->setCurrentItem(addNode(rootNode(), code, code + ' ' + ed_gxmc->text().trimmed()));
        TbDelete->setEnabled(true);
        ed_gxbm->setEnabled(false);
        TrVw->setFocus();
        return;
    }
    // Outside add mode, Save updates the selected step and relabels its node with the trimmed code
    // and name.
    if (!save(false))
        return;
    if (QTreeWidgetItem *node = selectedStep())
        node->setText(0, ed_gxbm->text().trimmed() + ' ' + ed_gxmc->text().trimmed());
    // Focusing the tree also runs TrVwEnter through the event filter.
    TrVw->setFocus();
}

void TStepbookform::TbDeleteClick()
{
    QTreeWidgetItem *node = selectedStep();
    if (!node)
        return;
    if (Messages::messageBox(QStringLiteral("确定要删除该工序吗?"), Caption, Messages::MbYesNo,
                             Messages::IconInformation, this) == Messages::IdNo)
        return;
    // The log row uses the node's text. After the node is deleted, TrVwClick shows whatever is
    // current now, or clears the fields.
    m_steps.remove(nodeCode(node), node->text(0));
    delete node;
    TrVwClick();
}

void TStepbookform::TbExitClick()
{
    // Only Yes closes, and the exit log row is written here before closing.
    if (Messages::messageBox(records().exitQuestion, Caption, Messages::MbYesNo,
                             Messages::IconInformation, this) != Messages::IdYes)
        return;
    writeLog(QStringLiteral("退出工序档案"));
    close();
}

// ---- Print ------------------------------------------------------------------------------

RecordsPrint TStepbookform::printList()
{
    RecordsPrint p;
    p.moduleName = records().moduleName;
    const QString song = QStringLiteral("宋体");
    p.heads << RecordsPrintLine{records().printTitle, song, 20, true, true, Qt::red, 2, 20, 0};
    p.heads << RecordsPrintLine{QStringLiteral("打印日期:") + DateText::date(QDate::currentDate()),
                                song,
                                10,
                                false,
                                false,
                                Qt::black,
                                1,
                                5,
                                0};
    p.foots << RecordsPrintLine{
        QStringLiteral("共%P页 第%p页"), song, 10, false, false, Qt::black, 2, 10, 0};
    // A caption valued other than 1 under "Software\Zorrel\PubOption\工序档案" prints with
    // width 0.
    const QSet<QString> hidden = RecordBook::hiddenColumns(p.moduleName, Captions);
    for (const QString &c : std::as_const(Captions)) {
        p.captions << c;
        // Hidden columns get width 0 and all others width 100.
        p.widths << (hidden.contains(c) ? 0 : 100);
    }
    p.rows = m_steps.printRows();
    // A list with no steps still gets one empty row.
    if (p.rows.isEmpty())
        p.rows.append(QStringList());
    return p;
}
