/*
 * Runs one slip-entry window whose layout and columns come from a SlipKind: a row of toolbars, a
 * head grid of label/value pairs, a line grid with a totals row under it, a maker/checker strip
 * and a hidden GridTemp. Each line's full values live in GridTemp: material code, mnemonic and
 * name, the optional step columns, then the kind's own columns. The visible Grid only mirrors them
 * through ShowTempRow and tempColumn, and values return to GridTemp through GridSelectCell,
 * GridKeyPress and the pickers. Saving turns the head and GridTemp into Slip values in
 * slipsFromWindow, runs a check, then saves through SlipBook, SlipPair or OpeningBook. m_editState
 * (0 new, 1 loaded), m_checkState (1 approved) and m_loaded are shared by the toolbar commands and
 * decide which buttons are enabled. FormShow runs once on the first show, setting column formats
 * and starting the first slip.
 */
#include "SlipForm.h"

#include "Application.h"
#include "KvCellFormat.h"
#include "KvKeys.h"
#include "KvStringGrid.h"
#include "Messages.h"
#include "Modal.h"
#include "NumberFormat.h"
#include "OpeningBook.h"
#include "PubGetNoteNo.h"
#include "PubSelectCl.h"
#include "PubSelectGx.h"
#include "PubSelectZy.h"
#include "PubUnitModule.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace KvKey;

namespace {

// The two texts of the head's qualified cell. A space swaps between them, and on save any head
// text other than NotQualified counts as qualified.
const QString Qualified = QStringLiteral("合格");
const QString NotQualified = QStringLiteral("不合格");

// The accounting period a save's checks read goes to the windows that show it (the status
// bar), before any refusal: a period another workstation closed or reopened shows there.
void showPeriod(const SlipBook::SaveCheck &check)
{
    // An empty period is not announced, so the status bar keeps whatever it showed before.
    if (!check.period.isEmpty())
        Application::announcePeriod(check.period);
}

// The toolbar pictures: one drawn 32 x 32 picture per image index.
// The sixteen command pictures, by image index.
QIcon toolImage(int index)
{
    // Sixteen names, one per image index from 0 to 15. The index picks the name, so callers pass
    // only indexes in that range.
    static const char *const names[] = {
        "SlipInsertLine", "SlipDelLine",  "SlipSave",  "SlipNote",     "SlipCode",
        "SlipMnemonic",   "SlipNumber",   "SlipFirst", "SlipPrevious", "SlipNext",
        "SlipLast",       "SlipApprove",  "SlipWithdraw", "SlipDelete", "SlipHelp",
        "SlipClose"};
    // For example, index 2 gives ":/pictures/SlipSave.svg".
    return QIcon(QStringLiteral(":/pictures/%1.svg").arg(QLatin1String(names[index])));
}

// Read-only, fixed-width edit for values the window fills itself: the date, the time and the slip
// numbers.
QLineEdit *flatEdit(QWidget *parent, const char *name, int width)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFixedWidth(width);
    e->setStyleSheet(QStringLiteral("border: 1px solid white; color: navy; background: white;"));
    return e;
}

// Common look for every grid of the window: flat, green grid lines, a 9-point font.
TKvStringGrid *makeGrid(QWidget *parent, const char *name)
{
    auto *g = new TKvStringGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setGrid3D(false);
    g->setLineColor(KvColor::clGreen);
    g->setFont(QFont(QStringLiteral("宋体"), 9));
    return g;
}

} // namespace

// Panel must exist before the build steps below, because each one parents its widgets to it. The
// three build steps must run before the layout code here, since buildGrids creates FlatPanel2 and
// the grids that are then moved into their panels.
TSlipForm::TSlipForm(const SlipKind &kind, Connection &conn, const QString &operatorCode,
                     QWidget *parent)
    : QWidget(parent), m_kind(kind), m_conn(conn), m_operatorCode(operatorCode), m_book(conn, kind)
{
    setAttribute(Qt::WA_DeleteOnClose); // FormClose: the window frees itself
    setWindowTitle(kind.caption);
    setFont(QFont(QStringLiteral("宋体"), 9));

    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setStyleSheet(QStringLiteral("#Panel { background: white; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Panel);

    // Order matters: buildToolbars creates TBDock1, buildHead creates PnlHead, and buildGrids
    // creates FlatPanel2 and all five grids. Every one of these is used by the layouts built just
    // below.
    buildToolbars();
    buildHead();
    buildGrids();

    auto *line = new QFrame(Panel);
    line->setObjectName(QStringLiteral("FlatPanel1"));
    line->setFixedHeight(2);
    line->setStyleSheet(QStringLiteral("background: green;"));

    auto *panel4 = new QFrame(FlatPanel2);
    panel4->setObjectName(QStringLiteral("FlatPanel4"));
    auto *p4 = new QVBoxLayout(panel4);
    p4->setContentsMargins(0, 0, 0, 0);
    p4->setSpacing(0);
    // The head and line grids are created in FlatPanel2 and moved into panel4, so the head sits
    // above the lines and the lines take the spare height (stretch 1).
    GridHead->setParent(panel4);
    Grid->setParent(panel4);
    p4->addWidget(GridHead);
    p4->addWidget(Grid, 1);
    auto *panel5 = new QFrame(FlatPanel2);
    panel5->setObjectName(QStringLiteral("FlatPanel5"));
    // The 25-pixel strip matches the totals grid's row height of 25, so the single totals row
    // fills it.
    panel5->setFixedHeight(25);
    auto *p5 = new QVBoxLayout(panel5);
    p5->setContentsMargins(0, 0, 0, 0);
    GridSum->setParent(panel5);
    p5->addWidget(GridSum);
    auto *p2 = new QVBoxLayout(FlatPanel2);
    p2->setContentsMargins(0, 0, 0, 0);
    p2->setSpacing(0);
    p2->addWidget(panel4, 1);
    p2->addWidget(panel5);

    auto *info = new QFrame(Panel);
    info->setObjectName(QStringLiteral("PnlInfomation"));
    info->setFixedHeight(42);
    // GridInfomation was created with the window as parent and is moved into this frame. Both are
    // shown only when the kind asks for the maker/checker strip.
    info->setVisible(m_kind.showInfomation);
    auto *pi = new QVBoxLayout(info);
    pi->setContentsMargins(0, 8, 0, 8);
    GridInfomation->setParent(info);
    pi->addWidget(GridInfomation);

    // Top to bottom: the toolbars, a 2-pixel green rule, the head, the grids and the information
    // strip. Only FlatPanel2 stretches when the window grows.
    auto *main = new QVBoxLayout(Panel);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(TBDock1);
    main->addWidget(line);
    main->addWidget(PnlHead);
    main->addWidget(FlatPanel2, 1);
    main->addWidget(info);
}

// ---- Building the window ---------------------------------------------------------------

QAction *TSlipForm::addButton(QToolBar *bar, const char *name, const QString &caption, int image)
{
    // The action is named after its member, and its picture index is stored as well as its icon.
    QAction *a = bar->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    setImage(a, image);
    return a;
}

void TSlipForm::setImage(QAction *action, int image)
{
    action->setIcon(toolImage(image));
    // The ImageIndex property records which picture is showing. SetCheckState swaps it between 11
    // and 12 on the approve button.
    action->setProperty("ImageIndex", image);
}

void TSlipForm::buildToolbars()
{
    // One 42-pixel strip holds the three toolbars side by side, with a stretch after the last one.
    TBDock1 = new QWidget(Panel);
    TBDock1->setObjectName(QStringLiteral("TBDock1"));
    TBDock1->setFixedHeight(42);
    auto *dock = new QHBoxLayout(TBDock1);
    dock->setContentsMargins(0, 0, 0, 0);
    dock->setSpacing(2);
    // Each bar keeps its natural size (fixed size policy), so the stretch added at the end takes
    // the spare width.
    auto newBar = [&](const char *name, const QString &title) {
        auto *bar = new QToolBar(title, TBDock1);
        bar->setObjectName(QString::fromLatin1(name));
        // The 32 x 32 pictures drawn smaller, so that the three bars fit side by side.
        bar->setIconSize(QSize(20, 20));
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        dock->addWidget(bar);
        return bar;
    };
    TBToolbar2 = newBar("TBToolbar2", QStringLiteral("基本工具条"));
    TbInsertLine = addButton(TBToolbar2, "TbInsertLine", QStringLiteral("插行"), 0);
    TbDelLine = addButton(TBToolbar2, "TbDelLine", QStringLiteral("删行"), 1);
    TBToolbar2->addSeparator();
    tbSave = addButton(TBToolbar2, "tbSave", QStringLiteral("保存"), 2);
    TbNote = addButton(TBToolbar2, "TbNote", QStringLiteral("备注"), 3);
    // The note button is created but kept hidden.
    TbNote->setVisible(false);

    TBToolbar1 = newBar("TBToolbar1", QStringLiteral("选择工具条"));
    // Builds a split button whose menu offers a code entry (picture 4) and a mnemonic entry
    // (picture 5). The QAction returned by addWidget goes into holder, and the button itself is
    // returned.
    auto comboItem = [&](const char *name, QAction *&first, const char *firstName,
                         const QString &firstCaption, QAction *&second, const char *secondName,
                         const QString &secondCaption, QAction *&holder) {
        auto *button = new QToolButton(TBToolbar1);
        button->setObjectName(QString::fromLatin1(name));
        button->setPopupMode(QToolButton::MenuButtonPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(20, 20));
        auto *menu = new QMenu(button);
        first = menu->addAction(toolImage(4), firstCaption);
        first->setObjectName(QString::fromLatin1(firstName));
        second = menu->addAction(toolImage(5), secondCaption);
        second->setObjectName(QString::fromLatin1(secondName));
        button->setMenu(menu);
        holder = TBToolbar1->addWidget(button);
        return button;
    };
    SubCl = comboItem("SubCl", TbCl1, "TbCl1", QStringLiteral("材料编码"), TbCl2, "TbCl2",
                      QStringLiteral("材料助记符"), SubClAction);
    // Without the kind's step mode, the step button and its actions stay null. connect below and
    // SetGxShowMode both test SubGx before using them.
    SubGx = nullptr;
    SubGxAction = TbGx1 = TbGx2 = nullptr;
    if (m_kind.stepShowMode)
        SubGx = comboItem("SubGx", TbGx1, "TbGx1", QStringLiteral("工序编码"), TbGx2, "TbGx2",
                          QStringLiteral("工序助记符"), SubGxAction);

    TBToolbar3 = newBar("TBToolbar3", QStringLiteral("操作工具条"));
    // The browsing, approve and delete buttons exist only for loadable kinds and are null
    // otherwise. SetEditState, SetCheckState and the connects below check m_kind.loadable before
    // touching them.
    TbNoteNo = TbFirst = TbPrevious = TbNext = TbLast = TbCheck = TbDeleteNote = nullptr;
    if (m_kind.loadable) {
        TbNoteNo = addButton(TBToolbar3, "TbNoteNo", QStringLiteral("单号"), 6);
        TBToolbar3->addSeparator();
        TbFirst = addButton(TBToolbar3, "TbFirst", QStringLiteral("第一"), 7);
        TbPrevious = addButton(TBToolbar3, "TbPrevious", QStringLiteral("上一"), 8);
        TbNext = addButton(TBToolbar3, "TbNext", QStringLiteral("下一"), 9);
        TbLast = addButton(TBToolbar3, "TbLast", QStringLiteral("最后"), 10);
        TBToolbar3->addSeparator();
        TbCheck = addButton(TBToolbar3, "TbCheck", QStringLiteral("审核"), 11);
        TbDeleteNote = addButton(TBToolbar3, "TbDeleteNote", QStringLiteral("删单"), 13);
        TBToolbar3->addSeparator();
    }
    TbHelp = addButton(TBToolbar3, "TbHelp", QStringLiteral("帮助"), 14);
    TbExit = addButton(TBToolbar3, "TbExit", QStringLiteral("关闭"), 15);
    dock->addStretch();

    // Line, browse and number commands run through guarded, so a SlipFailure or std::exception
    // becomes an error box. The save, approve and delete handlers wrap their own bodies in
    // guarded.
    connect(TbInsertLine, &QAction::triggered, this,
            [this] { guarded([this] { TbInsertLineClick(); }); });
    connect(TbDelLine, &QAction::triggered, this,
            [this] { guarded([this] { TbDelLineClick(); }); });
    connect(tbSave, &QAction::triggered, this, [this] { tbSaveClick(); });
    connect(TbCl1, &QAction::triggered, this, [this] { TbCl1Click(); });
    connect(TbCl2, &QAction::triggered, this, [this] { TbCl2Click(); });
    connect(SubCl, &QToolButton::clicked, this, [this] { SubClClick(); });
    if (SubGx) {
        connect(TbGx1, &QAction::triggered, this, [this] { TbGx1Click(); });
        connect(TbGx2, &QAction::triggered, this, [this] { TbGx2Click(); });
        connect(SubGx, &QToolButton::clicked, this, [this] { SubGxClick(); });
    }
    if (m_kind.loadable) {
        connect(TbNoteNo, &QAction::triggered, this,
                [this] { guarded([this] { TbNoteNoClick(); }); });
        connect(TbFirst, &QAction::triggered, this,
                [this] { guarded([this] { TbFirstClick(); }); });
        connect(TbPrevious, &QAction::triggered, this,
                [this] { guarded([this] { TbPreviousClick(); }); });
        connect(TbNext, &QAction::triggered, this, [this] { guarded([this] { TbNextClick(); }); });
        connect(TbLast, &QAction::triggered, this, [this] { guarded([this] { TbLastClick(); }); });
        connect(TbCheck, &QAction::triggered, this, [this] { TbCheckClick(); });
        connect(TbDeleteNote, &QAction::triggered, this, [this] { TbDeleteNoteClick(); });
    }
    connect(TbExit, &QAction::triggered, this, [this] { TbExitClick(); });
}

void TSlipForm::buildHead()
{
    // The head is 53 pixels high: the title fills the top 36 pixels, and the date line sits at y =
    // 29.
    PnlHead = new QFrame(Panel);
    PnlHead->setObjectName(QStringLiteral("PnlHead"));
    PnlHead->setFixedHeight(53);
    Label1 = new QLabel(m_kind.title, PnlHead);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont titleFont(QStringLiteral("宋体"));
    titleFont.setPixelSize(29);
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    Label1->setFont(titleFont);
    Label1->setStyleSheet(QStringLiteral("color: green;"));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label3 = new QLabel(m_kind.note, PnlHead);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setStyleSheet(QStringLiteral("color: red;"));
    Label3->setVisible(!m_kind.note.isEmpty());
    Label2 = new QLabel(m_kind.dateLabel, PnlHead);
    Label2->setObjectName(QStringLiteral("Label2"));
    EdtDate = flatEdit(PnlHead, "EdtDate", 80);
    EdtTime = flatEdit(PnlHead, "EdtTime", 64);
    Label2->setVisible(!m_kind.dateLabel.isEmpty());
    EdtDate->setVisible(!m_kind.dateLabel.isEmpty());
    EdtTime->setVisible(m_kind.showTime);
    // The number boxes at the right edge, the last one on the line of the date.
    const int boxes = int(m_kind.numberBoxes.size());
    for (int i = 0; i < boxes; ++i) {
        const SlipKind::NumberBox &box = m_kind.numberBoxes.at(i);
        auto *label = new QLabel(box.label, PnlHead);
        label->setObjectName(i == 0 ? QStringLiteral("LblNoCaption")
                                    : QStringLiteral("LblNoCaption%1").arg(i + 1));
        label->adjustSize();
        auto *edit = flatEdit(PnlHead, "", 120);
        edit->setObjectName(box.name);
        const int y = 29 - (boxes - 1 - i) * 24;
        edit->move(0, y);
        label->move(0, y + 3);
        NumberLabels << label;
        NumberBoxes << edit;
    }
    // value(0) gives null when the kind has no number boxes, so EdtNo and LblNoCaption are null
    // for such kinds.
    EdtNo = NumberBoxes.value(0);
    LblNoCaption = NumberLabels.value(0);

    Label3->move(4, 2);
    Label3->adjustSize();
    Label2->move(4, 32);
    Label2->adjustSize();
    // The date edit starts 2 pixels right of its label's measured width, and the time edit 4
    // pixels after the date.
    EdtDate->move(Label2->x() + Label2->width() + 2, 29);
    EdtTime->move(EdtDate->x() + EdtDate->width() + 4, 29);
}

void TSlipForm::buildGrids()
{
    FlatPanel2 = new QFrame(Panel);
    FlatPanel2->setObjectName(QStringLiteral("FlatPanel2"));

    GridHead = makeGrid(FlatPanel2, "GridHead");
    // Six columns in label/value pairs: even columns hold labels and odd columns hold values.
    // Column 0 is fixed, and the row count comes from the kind.
    GridHead->setColCount(6);
    GridHead->setRowCount(m_kind.headRows);
    GridHead->setFixedCols(1);
    GridHead->setFixedRows(0);
    GridHead->setScrollBars(ssNone);
    GridHead->setOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goEditing |
                         goAlwaysShowEditor);
    GridHead->setDefaultRowHeight(20);
    const int headWidths[] = {89, 173, 89, 141, 86, 130};
    for (int c = 0; c < 6; ++c)
        GridHead->setColWidths(c, headWidths[c]);
    GridHead->setAlignment(taCenter);
    // Every row whole inside the frame, each with its grid line: the head never scrolls.
    GridHead->setFixedHeight(2 * GridHead->frameWidth() +
                             m_kind.headRows * (20 + GridHead->GridLineWidth()));
    // Label columns (even) are drawn green and value columns (odd) navy. Values are
    // left-justified, and even columns refuse selection, so the cursor only lands on values.
    GridHead->OnGetCellColor = [](QObject *, int, int col, TGridDrawState, QBrush &,
                                  TKvFont &font) {
        font.Color = col % 2 == 0 ? KvColor::clGreen : KvColor::clNavy;
    };
    GridHead->OnGetAlignment = [](QObject *, int, int col, TAlignment &a) {
        if (col % 2 == 1)
            a = taLeftJustify;
    };
    GridHead->OnSelectCell = [](QObject *, int col, int, bool &canSelect) {
        if (col % 2 == 0)
            canSelect = false;
    };
    // The key handler is guarded because Enter can open a picker that reads the database.
    GridHead->OnKeyDown = [this](QObject *, int &key, Qt::KeyboardModifiers) {
        guarded([&] { GridHeadKeyDown(key); });
    };
    GridHead->OnKeyPress = [this](QObject *, QChar &key) { GridHeadKeyPress(key); };

    // The material (and step) columns, then the kind's own.
    QVector<int> lineWidths = m_kind.materialWidths;
    QStringList captions = {QStringLiteral("材料编码"), QStringLiteral("材料名称")};
    QStringList tempCaptions = {QStringLiteral("0材料编码"), QStringLiteral("1助记符"),
                                QStringLiteral("2材料名称")};
    if (m_kind.lineSteps) {
        captions << QStringLiteral("工序编码") << QStringLiteral("工序名称");
        tempCaptions << QStringLiteral("3工序编码") << QStringLiteral("4助记符")
                     << QStringLiteral("5工序名称");
    }
    // The size of captions before the append is the index the kind column will get. Without steps,
    // the first kind column is visible column 2.
    QSet<int> rightAligned;
    for (const SlipLineColumn &c : m_kind.lineColumns) {
        if (c.format != SlipLineColumn::Text)
            rightAligned << int(captions.size());
        lineWidths << c.width;
        captions << c.caption;
        tempCaptions << c.tempCaption;
    }
    // The line grid, the totals grid and the column-width loops all use this count.
    const int lineCols = int(lineWidths.size());

    Grid = makeGrid(FlatPanel2, "Grid");
    Grid->setColCount(lineCols);
    // The grid starts with 30 rows, with row 0 as the caption row. Rows beyond GridTemp's lines
    // stay blank and cannot be selected.
    Grid->setRowCount(30);
    Grid->setFixedRows(1);
    Grid->setFixedCols(0);
    Grid->setDefaultRowHeight(20);
    Grid->setOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect |
                     goColSizing | goEditing | goAlwaysShowEditor);
    for (int c = 0; c < lineCols; ++c)
        Grid->setColWidths(c, lineWidths.at(c));
    Grid->setReverseLineColor(KvColor::clWhite);
    Grid->setHCol(captions);
    Grid->OnGetCellColor = [](QObject *, int row, int, TGridDrawState, QBrush &, TKvFont &font) {
        font.Color = row == 0 ? KvColor::clGreen : KvColor::clNavy;
    };
    // rightAligned is captured by value, so the lambda keeps its own copy after buildGrids
    // returns.
    Grid->OnGetAlignment = [rightAligned](QObject *, int row, int col, TAlignment &a) {
        a = row == 0 ? taCenter : rightAligned.contains(col) ? taRightJustify : taLeftJustify;
    };
    Grid->OnKeyDown = [this](QObject *, int &key, Qt::KeyboardModifiers) {
        guarded([&] { GridKeyDown(key); });
    };
    Grid->OnKeyPress = [this](QObject *, QChar &key) { GridKeyPress(key); };
    // Leaving a cell, and leaving the grid, both run GridSelectCell, which writes typed text into
    // GridTemp.
    Grid->OnSelectCell = [this](QObject *, int col, int row, bool &canSelect) {
        GridSelectCell(col, row, canSelect);
    };
    Grid->OnExit = [this](QObject *) { GridExit(); };

    // The totals grid has one row and the same column widths as Grid, so each total sits under its
    // column. It is disabled so it is never edited.
    GridSum = makeGrid(FlatPanel2, "GridSum");
    GridSum->setColCount(lineCols);
    GridSum->setRowCount(1);
    GridSum->setFixedRows(0);
    GridSum->setFixedCols(0);
    GridSum->setScrollBars(ssNone);
    GridSum->setDefaultRowHeight(25);
    for (int c = 0; c < lineCols; ++c)
        GridSum->setColWidths(c, lineWidths.at(c));
    GridSum->setAlignment(taRightJustify);
    // The caption fills column 0, under the material code, since the material columns never hold a
    // total.
    GridSum->setHCol({QStringLiteral("合  计：  ")});
    GridSum->setEnabled(false);
    GridSum->OnGetCellColor = [](QObject *, int, int col, TGridDrawState, QBrush &, TKvFont &font) {
        font.Color = col == 0 ? KvColor::clGreen : KvColor::clNavy;
    };

    // Eight columns in label/value pairs: the maker goes in column 1 and the checker in column 3,
    // both drawn red.
    GridInfomation = makeGrid(this, "GridInfomation");
    GridInfomation->setColCount(8);
    GridInfomation->setRowCount(1);
    GridInfomation->setFixedRows(0);
    GridInfomation->setFixedCols(0);
    GridInfomation->setScrollBars(ssNone);
    GridInfomation->setLineColor(KvColor::clWhite);
    const int infoWidths[] = {73, 96, 78, 97, 76, 96, 73, 97};
    for (int c = 0; c < 8; ++c)
        GridInfomation->setColWidths(c, infoWidths[c]);
    GridInfomation->setEnabled(false);
    GridInfomation->setVisible(m_kind.showInfomation);
    GridInfomation->OnGetAlignment = [](QObject *, int, int col, TAlignment &a) {
        a = col % 2 == 0 ? taRightJustify : taLeftJustify;
    };
    GridInfomation->OnGetCellColor = [](QObject *, int, int col, TGridDrawState, QBrush &,
                                        TKvFont &font) {
        font.Color = col == 1 || col == 3 ? KvColor::clRed
                     : col % 2 == 1       ? KvColor::clNavy
                                          : KvColor::clGreen;
    };

    // GridTemp is hidden and holds each line's full values, with row n matching Grid row n. Two
    // rows means one line, which may be empty. Its captions carry their column index as a prefix.
    GridTemp = makeGrid(this, "GridTemp");
    GridTemp->setColCount(int(tempCaptions.size()));
    GridTemp->setRowCount(2);
    GridTemp->setFixedRows(1);
    GridTemp->setFixedCols(0);
    GridTemp->setHCol(tempCaptions);
    GridTemp->setVisible(false);
}

// ---- Opening, layout ------------------------------------------------------------------

void TSlipForm::showEvent(QShowEvent *event)
{
    // m_shown makes FormShow run only on the first show, not each time the window is shown again.
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        guarded([this] { FormShow(); });
    }
}

void TSlipForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Each resize puts the number boxes back at the right edge and stretches the columns again.
    FlatPanel2Resize();
}

void TSlipForm::FormShow()
{
    WriteWorkLog(m_conn, m_operatorCode, m_kind.logModule, m_kind.logContent);
    // The client places module windows at the top left of its work area.

    const QString weightDecimals =
        ReadSysParam(m_conn, QStringLiteral("Jb_zljd"), QStringLiteral("2"));
    const QString qtyDecimals =
        ReadSysParam(m_conn, QStringLiteral("Jb_sljd"), QStringLiteral("2"));
    const QString s = QStringLiteral("S");
    // Every head column gets "S", the same property the text columns get below. Only the weight
    // cell then gets its own decimals.
    GridHead->setColProperty(QStringList(6, s));
    // The head's weight takes the weight decimals; its column may hold texts in other rows.
    for (const SlipHeadCell &c : m_kind.headCells)
        if (c.field == SlipHeadCell::Weight)
            GridHead->setCellProperty(c.col, c.row, weightDecimals);
    // The visible and hidden lists begin with one "S" per material (and step) column. After that,
    // both get the same entry per kind column, so kind column i is firstGridColumn() + i in Grid
    // and firstTempColumn() + i in GridTemp.
    QStringList grid(m_kind.firstGridColumn(), s), temp(m_kind.firstTempColumn(), s);
    for (const SlipLineColumn &c : m_kind.lineColumns) {
        const QString f = c.format == SlipLineColumn::QuantityDecimals ? qtyDecimals
                          : c.format == SlipLineColumn::WeightDecimals ? weightDecimals
                                                                       : s;
        grid << f;
        temp << f;
    }
    Grid->setColProperty(grid);
    // The totals copy Grid's properties, so each total is formatted like its column.
    GridSum->setColProperty(Grid->ColProperty());
    GridTemp->setColProperty(temp);

    // Each label goes one column left of its value cell, which is an even label column.
    for (const SlipHeadCell &c : m_kind.headCells)
        GridHead->setCells(c.col - 1, c.row, c.label);
    GridInfomation->setCells(0, 0, QStringLiteral("制 单 人:"));
    GridInfomation->setCells(2, 0, QStringLiteral("审 核 人:"));

    // Both show modes start at code, and each call redraws the lines. The window starts as an
    // unapproved new slip. The resize runs before NewNote so the number boxes are already at the
    // right edge.
    SetClShowMode(0);
    SetGxShowMode(0);
    SetEditState(0);
    SetCheckState(0);
    FlatPanel2Resize();
    if (!m_kind.numberBoxes.isEmpty())
        NewNote();
    // Typing straight away goes into the first head field.
    if (const SlipHeadCell *first = m_kind.headCells.isEmpty() ? nullptr : &m_kind.headCells[0])
        moveHead(first->col, first->row);
    GridHead->setFocus();
}

void TSlipForm::FlatPanel2Resize()
{
    // Each box ends 10 pixels from the head's right edge, with its label directly to its left.
    for (int i = 0; i < NumberBoxes.size(); ++i) {
        QLineEdit *box = NumberBoxes.at(i);
        box->move(PnlHead->width() - box->width() - 10, box->y());
        NumberLabels.at(i)->move(box->x() - NumberLabels.at(i)->width(), NumberLabels.at(i)->y());
    }
    Label1->setGeometry(0, 0, PnlHead->width(), 36);
    // The kind's stretch column takes the spare width in both grids alike, so the totals stay
    // under their columns.
    Grid->StretchColumn(m_kind.stretchColumn);
    GridSum->StretchColumn(m_kind.stretchColumn);
    // Measured inside the grid's frame: with the grid lines the six columns then fit the
    // head exactly, so the head row never scrolls.
    const int labels = GridHead->ColWidths(0) + GridHead->ColWidths(2) + GridHead->ColWidths(4);
    const int width = GridHead->viewport()->width();
    if (labels < width && width - labels - 5 > 0)
        for (int c : {1, 3, 5})
            GridHead->setColWidths(c, (width - labels - 5) / 3);
}

// ---- The slip shown -------------------------------------------------------------------

void TSlipForm::NewNote()
{
    // One number per slip of the entry, each from its kind's own series.
    for (int i = 0; i < NumberBoxes.size(); ++i) {
        // When the kind lists members, box i numbers member i's slip. Otherwise every box draws
        // from the kind's own series. When nextNumber gives nothing, the box keeps its text.
        SlipBook book(m_conn, m_kind.members.isEmpty() ? m_kind : *m_kind.members.at(i));
        if (const auto number = book.nextNumber(book.numberHead()))
            NumberBoxes.at(i)->setText(*number);
    }
    // The date and time come from the server, each read by its own call.
    EdtDate->setText(GetServerDate(m_conn).toString(QStringLiteral("yyyy-MM-dd")));
    if (m_kind.showTime)
        EdtTime->setText(GetServerDate(m_conn).toString(QStringLiteral("HH:mm:ss")));
    // The maker is stored as "code name". approve later takes the code back from the text before
    // the first blank.
    GridInfomation->setCells(1, 0, m_operatorCode + ' ' + GetOperatorName(m_conn, m_operatorCode));
    // A new slip cannot be approved or deleted, and it can be saved.
    SetEditState(0);
    SetCheckState(0);
}

// Gives an empty string when the kind has no such cell for that slip.
QString TSlipForm::headValue(SlipHeadCell::Field field, int slip) const
{
    const SlipHeadCell *c = m_kind.headCell(field, slip);
    return c ? GridHead->Cells(c->col, c->row) : QString();
}

// Does nothing when the kind has no such cell.
void TSlipForm::setHeadValue(SlipHeadCell::Field field, int slip, const QString &value)
{
    if (const SlipHeadCell *c = m_kind.headCell(field, slip))
        GridHead->setCells(c->col, c->row, value);
}

// A line's values in the hidden columns after the material (and step) columns.
static QStringList lineTexts(const SlipKind &kind, const SlipLine &l)
{
    // One text per kind column, in the kind's order, so the list fills GridTemp from
    // firstTempColumn() on. Qualified writes toggle 0 for a qualified line and toggle 1 otherwise.
    // Nature writes toggle 1 for an output line and toggle 0 otherwise. slipsFromWindow reads them
    // back the same way.
    QStringList out;
    for (const SlipLineColumn &c : kind.lineColumns) {
        switch (c.field) {
        case SlipLineColumn::Quantity:
            out << KvGeneralNumber(l.quantity);
            break;
        case SlipLineColumn::Weight:
            out << KvGeneralNumber(l.weight);
            break;
        case SlipLineColumn::Qualified:
            out << c.toggle.at(l.qualified ? 0 : 1);
            break;
        case SlipLineColumn::Nature:
            out << c.toggle.at(l.output ? 1 : 0);
            break;
        case SlipLineColumn::Remark:
            out << l.remark;
            break;
        }
    }
    return out;
}

void TSlipForm::LoadNote(const QString &number)
{
    ClearNote();
    // The edit state becomes 1 before the load, so it is 1 whether or not a slip comes back.
    SetEditState(1);
    const auto slip = m_book.load(number);
    m_loaded = slip;
    if (slip) {
        EdtNo->setText(slip->number);
        const QString d = slip->date, t = slip->time;
        // The stored date digits yyyyMMdd become yyyy-MM-dd, and the time digits HHmmss become
        // HH:mm:ss.
        EdtDate->setText(d.mid(0, 4) + '-' + d.mid(4, 2) + '-' + d.mid(6, 2));
        if (m_kind.showTime)
            EdtTime->setText(t.mid(0, 2) + ':' + t.mid(2, 2) + ':' + t.mid(4, 2));
        GridInfomation->setCells(1, 0, slip->makerCode + ' ' + slip->makerName);
        setHeadValue(SlipHeadCell::StaffCode, 0, slip->staffCode);
        setHeadValue(SlipHeadCell::StaffName, 0, slip->staffName);
        setHeadValue(SlipHeadCell::Weight, 0, KvGeneralNumber(slip->weight));
        setHeadValue(SlipHeadCell::Remark, 0, slip->remark);
        // An approved slip disables save and delete through SetCheckState, after SetEditState(1)
        // had enabled delete.
        SetCheckState(slip->isApproved() ? 1 : 0);
        GridInfomation->setCells(3, 0, slip->checkerCode + ' ' + slip->checkerName);
        // Line i goes to GridTemp row i + 1, and the row count grows by one with each line.
        for (int i = 0; i < slip->lines.size(); ++i) {
            const SlipLine &l = slip->lines.at(i);
            const int n = i + 1;
            GridTemp->setRowCount(n + 1);
            const QStringList values =
                QStringList{l.materialCode, l.materialMnemonic, l.materialName,
                            l.stepCode,     l.stepMnemonic,     l.stepName} +
                lineTexts(m_kind, l);
            for (int c = 0; c < values.size(); ++c)
                GridTemp->setCells(c, n, values.at(c));
        }
    }
    // Grid only grows here, so every loaded line has a visible row.
    if (Grid->RowCount() < GridTemp->RowCount())
        Grid->setRowCount(GridTemp->RowCount());
    // Redraws every line and the totals from GridTemp.
    ShowTempRow(-1);
}

Slip TSlipForm::loadedSlip() const
{
    // With nothing loaded, only the number shown in EdtNo is filled in. withdraw and remove
    // receive that slip.
    if (m_loaded)
        return *m_loaded;
    Slip none;
    none.number = EdtNo->text();
    return none;
}

void TSlipForm::ClearNote()
{
    // Forgets the loaded slip, empties the numbers and head values, and sets the head's qualified
    // cell back to Qualified.
    m_loaded.reset();
    for (QLineEdit *box : NumberBoxes)
        box->clear();
    for (const SlipHeadCell &c : m_kind.headCells)
        GridHead->setCells(c.col, c.row, QString());
    setHeadValue(SlipHeadCell::Qualified, -1, Qualified);
    if (!m_kind.headCells.isEmpty())
        moveHead(m_kind.headCells.first().col, m_kind.headCells.first().row);
    GridInfomation->setCells(1, 0, QString());
    GridInfomation->setCells(3, 0, QString());
    Grid->setRow(1);
    Grid->setCol(0);
    // Row 1 is kept and emptied, and later rows are dropped, leaving one empty line.
    for (int r = 1; r < GridTemp->RowCount(); ++r)
        for (int c = 0; c < GridTemp->ColCount(); ++c)
            GridTemp->setCells(c, r, QString());
    GridTemp->setRowCount(2);
    ShowTempRow(-1);
}

// Maps a visible column to the hidden column it shows. Column 0 shows the code (hidden 0), or the
// mnemonic (hidden 1) in mnemonic mode, and column 1 shows the name (hidden 2). With steps,
// columns 2 and 3 map to hidden 3 or 4, and 5, the same way. Kind columns shift by the gap between
// the two first columns.
int TSlipForm::tempColumn(int col) const
{
    if (col == 0)
        return m_clShowMode == 1 ? 1 : 0;
    if (col == 1)
        return 2;
    if (m_kind.lineSteps) {
        if (col == 2)
            return m_gxShowMode == 1 ? 4 : 3;
        if (col == 3)
            return 5;
    }
    return col - m_kind.firstGridColumn() + m_kind.firstTempColumn();
}

void TSlipForm::ShowTempRow(int line)
{
    // Rows that Grid lacks are skipped.
    auto copy = [this](int r) {
        if (r >= Grid->RowCount())
            return;
        for (int c = 0; c < Grid->ColCount(); ++c)
            Grid->setCells(c, r, GridTemp->Cells(tempColumn(c), r));
    };
    // A line number copies that one row. A negative value copies every line and blanks the Grid
    // rows below the last one. Either way the totals are recounted.
    if (line >= 0) {
        copy(line);
    } else {
        for (int r = 1; r < GridTemp->RowCount(); ++r)
            copy(r);
        for (int r = GridTemp->RowCount(); r < Grid->RowCount(); ++r)
            for (int c = 0; c < Grid->ColCount(); ++c)
                Grid->setCells(c, r, QString());
    }
    UpdateSum();
}

void TSlipForm::UpdateSum()
{
    // The quantity total, and the weight total where the lines carry weights.
    for (const SlipLineColumn::Field field : {SlipLineColumn::Quantity, SlipLineColumn::Weight}) {
        // A kind without a quantity or weight column shows no total for it.
        const int i = m_kind.lineColumnOf(field);
        if (i < 0)
            continue;
        const int col = m_kind.firstGridColumn() + i;
        double sum = 0;
        // Only rows with a hidden material code count. With quantities 2 and 3.5 on coded lines
        // and 10 on a line without a code, the total is 5.5.
        for (int r = 1; r < Grid->RowCount(); ++r)
            if (r < GridTemp->RowCount() && !GridTemp->Cells(0, r).isEmpty())
                sum += TextToFloat(Grid->Cells(col, r));
        GridSum->setCells(col, 0, KvGeneralNumber(sum));
    }
}

double TSlipForm::TextToFloat(const QString &text)
{
    return parseNumber(text);
}

// Any mode other than 1 means code. Column 0's caption changes, and all lines are redrawn because
// column 0 now shows the other hidden column.
void TSlipForm::SetClShowMode(int mode)
{
    const bool mnemonic = mode == 1;
    SubCl->setIcon(toolImage(mnemonic ? 5 : 4));
    SubCl->setProperty("ImageIndex", mnemonic ? 5 : 4);
    SubCl->setText(mnemonic ? QStringLiteral("助记") : QStringLiteral("编码"));
    Grid->setCells(0, 0, mnemonic ? QStringLiteral("材料助记符") : QStringLiteral("材料编码"));
    m_clShowMode = mnemonic ? 1 : 0;
    ShowTempRow(-1);
}

void TSlipForm::SetGxShowMode(int mode)
{
    // Does nothing for kinds without a step picker.
    if (!SubGx)
        return;
    const bool mnemonic = mode == 1;
    SubGx->setIcon(toolImage(mnemonic ? 5 : 4));
    SubGx->setProperty("ImageIndex", mnemonic ? 5 : 4);
    SubGx->setText(mnemonic ? QStringLiteral("助记") : QStringLiteral("编码"));
    Grid->setCells(2, 0, mnemonic ? QStringLiteral("工序助记符") : QStringLiteral("工序编码"));
    m_gxShowMode = mnemonic ? 1 : 0;
    ShowTempRow(-1);
}

void TSlipForm::SetEditState(int state)
{
    // Values other than 0 and 1 are ignored.
    if (state != 0 && state != 1)
        return;
    m_editState = state;
    // The state is stored even for kinds without the browsing buttons. Only the buttons are
    // skipped.
    if (!m_kind.loadable)
        return;
    TbCheck->setEnabled(state == 1);
    TbDeleteNote->setEnabled(state == 1);
}

void TSlipForm::SetCheckState(int state)
{
    // Approved (1): save is off, the approve button shows picture 12, and delete is off.
    // Unapproved (0): save is on, picture 11 shows, and delete comes back only for a loaded slip.
    // Other values change nothing.
    if (state == 1) {
        m_checkState = 1;
        tbSave->setEnabled(false);
        if (m_kind.loadable) {
            setImage(TbCheck, 12);
            TbDeleteNote->setEnabled(false);
        }
    } else if (state == 0) {
        m_checkState = 0;
        tbSave->setEnabled(true);
        if (m_kind.loadable) {
            setImage(TbCheck, 11);
            if (m_editState == 1)
                TbDeleteNote->setEnabled(true);
        }
    }
}

// ---- Keys and pickers -----------------------------------------------------------------

void TSlipForm::moveHead(int col, int row)
{
    // The row is set before the column.
    GridHead->setRow(row);
    GridHead->setCol(col);
}

// The position in m_kind.headCells, whose order is the order the cursor moves through the head.
// Gives -1 when the cursor is on no head field.
int TSlipForm::headIndex(int col, int row) const
{
    for (int i = 0; i < m_kind.headCells.size(); ++i)
        if (m_kind.headCells.at(i).col == col && m_kind.headCells.at(i).row == row)
            return i;
    return -1;
}

void TSlipForm::GridHeadKeyDown(int &key)
{
    if (key != VK_RETURN && key != VK_UP && key != VK_DOWN)
        return;
    // Only Enter, Up and Down are handled. The key is cleared, and the editor is committed first
    // so a picker or the save reads the text just typed.
    const int k = key;
    key = 0; // the head grid never moves by itself
    GridHead->CommitEditor();
    const int i = headIndex(GridHead->Col(), GridHead->Row());
    if (i < 0)
        return;
    const SlipHeadCell &cell = m_kind.headCells.at(i);
    // Up on the first field stays where it is.
    if (k == VK_UP) {
        if (i > 0)
            moveHead(m_kind.headCells.at(i - 1).col, m_kind.headCells.at(i - 1).row);
        return;
    }
    // Enter on any field other than weight, remark or qualified opens the staff or step picker.
    if (k == VK_RETURN && cell.field != SlipHeadCell::Weight &&
        cell.field != SlipHeadCell::Remark && cell.field != SlipHeadCell::Qualified) {
        headPicker(cell);
        return;
    }
    // Enter and Down move on; from the last head field into the lines.
    if (i + 1 < m_kind.headCells.size())
        moveHead(m_kind.headCells.at(i + 1).col, m_kind.headCells.at(i + 1).row);
    else
        Grid->setFocus();
}

void TSlipForm::GridHeadKeyPress(QChar &key)
{
    // The qualified state of an entry's lines is toggled by a space, never typed.
    const int i = headIndex(GridHead->Col(), GridHead->Row());
    if (i < 0 || m_kind.headCells.at(i).field != SlipHeadCell::Qualified)
        return;
    // Every key is swallowed in the qualified cell, so nothing can be typed there. Only a space
    // does anything.
    const bool space = key == QChar(' ');
    key = QChar(0);
    if (!space)
        return;
    const SlipHeadCell &c = m_kind.headCells.at(i);
    // Any text other than Qualified, including an empty one, becomes Qualified.
    GridHead->setCells(c.col, c.row,
                       GridHead->Cells(c.col, c.row) == Qualified ? NotQualified : Qualified);
}

// Enter on a staff or process-step cell of the head: the picker works on the pair of
// code and name cells of the same slip and moves on past the name when a code came back.
void TSlipForm::headPicker(const SlipHeadCell &cell)
{
    // The kind must define both the code and name cells for this field's slip, because both
    // pointers are used below without a test.
    const bool staff =
        cell.field == SlipHeadCell::StaffCode || cell.field == SlipHeadCell::StaffName;
    const bool byCode =
        cell.field == SlipHeadCell::StaffCode || cell.field == SlipHeadCell::StepCode;
    const SlipHeadCell *codeCell =
        m_kind.headCell(staff ? SlipHeadCell::StaffCode : SlipHeadCell::StepCode, cell.slip);
    const SlipHeadCell *nameCell =
        m_kind.headCell(staff ? SlipHeadCell::StaffName : SlipHeadCell::StepName, cell.slip);
    QString code = GridHead->Cells(codeCell->col, codeCell->row);
    QString name = GridHead->Cells(nameCell->col, nameCell->row);
    bool take = true;
    if (staff) {
        TFrmPubSelectZy picker(this);
        picker.SetConn(m_conn);
        // The picker mode is 0 from a code cell and 1 (staff) or 2 (step) from a name cell. The
        // picker is shown only when CheckInput answers 1; any other answer writes code and name
        // back as they stand after CheckInput.
        if (picker.CheckInput(cell.staffType, code, name, byCode ? 0 : 1) == 1) {
            Modal::exec(picker);
            take = picker.GetSelected(code, name) == 1;
        }
    } else {
        TFrmPubSelectGx picker(this);
        picker.SetConn(m_conn);
        QString mnemonic;
        if (picker.CheckInput(code, mnemonic, name, byCode ? 0 : 2) == 1) {
            Modal::exec(picker);
            take = picker.GetSelected(code, mnemonic, name) == 1;
        }
    }
    if (!take)
        return;
    GridHead->setCells(codeCell->col, codeCell->row, code);
    GridHead->setCells(nameCell->col, nameCell->row, name);
    // The cursor moves past whichever of the two cells comes later in the head order. With the
    // code at index 0 and the name at 1, it moves to index 2. It moves only when a code came back.
    const int next =
        qMax(headIndex(codeCell->col, codeCell->row), headIndex(nameCell->col, nameCell->row)) + 1;
    if (!code.isEmpty() && next < m_kind.headCells.size())
        moveHead(m_kind.headCells.at(next).col, m_kind.headCells.at(next).row);
}

void TSlipForm::GridKeyDown(int &key)
{
    // Only Enter is handled, after the editor is committed. Material columns open the material
    // picker over hidden columns 0 to 2, step columns the step picker over hidden 3 to 5, and any
    // other column moves one column right.
    if (key != VK_RETURN)
        return;
    key = 0;
    Grid->CommitEditor();
    const int r = Grid->Row();
    const int col = Grid->Col();
    if (col == 0 || col == 1) {
        // From the code column the picker mode follows the show mode (0 code, 1 mnemonic). From
        // the name column the mode is 2.
        linePicker<TFrmPubSelectCl>(r, 0, 0, m_clShowMode, col == 0 ? m_clShowMode : 2);
    } else if (m_kind.lineSteps && (col == 2 || col == 3)) {
        linePicker<TFrmPubSelectGx>(r, 2, 3, m_gxShowMode, col == 2 ? m_gxShowMode : 2);
    } else if (col < Grid->ColCount() - 1) {
        Grid->setCol(col + 1);
    } else {
        // The last column: on to the next line, adding one after the last.
        if (GridTemp->Cells(0, r).isEmpty()) {
            Messages::showMessage(QStringLiteral("材料编码不能为空！"), this);
            Grid->setCol(0);
            return;
        }
        // On the last line a new GridTemp row is added: with two rows and r = 1 it grows to three.
        // Grid grows with it when it has fewer rows.
        if (r >= GridTemp->RowCount() - 1) {
            GridTemp->setRowCount(r + 2);
            if (Grid->RowCount() < GridTemp->RowCount())
                Grid->setRowCount(GridTemp->RowCount());
        }
        Grid->setRow(r + 1);
        Grid->setCol(0);
    }
}

// Enter on a code, mnemonic or name cell of a line: the picker's answer goes into the
// three hidden columns from `hidden` on (code, mnemonic, name); the cursor moves two
// columns on when a code came back.
template <class Picker>
void TSlipForm::linePicker(int r, int visible, int hidden, int showMode, int mode)
{
    Picker picker(this);
    picker.SetConn(m_conn);
    // The visible code column holds either the code or the mnemonic, so only the matching one
    // starts filled and the other starts empty.
    QString code = showMode == 0 ? Grid->Cells(visible, r) : QString();
    QString mnemonic = showMode == 1 ? Grid->Cells(visible, r) : QString();
    QString name = Grid->Cells(visible + 1, r);
    const int answer = picker.CheckInput(code, mnemonic, name, mode);
    bool take = true;
    // An answer of 1 shows the picker modally, and the selection is taken only when GetSelected
    // gives 1. Any other answer takes the values CheckInput left.
    if (answer == 1) {
        Modal::exec(picker);
        take = picker.GetSelected(code, mnemonic, name) == 1;
    }
    if (take) {
        GridTemp->setCells(hidden, r, code);
        GridTemp->setCells(hidden + 1, r, mnemonic);
        GridTemp->setCells(hidden + 2, r, name);
    }
    // The row is redrawn even when nothing was taken, which replaces unpicked typed text with the
    // hidden values.
    ShowTempRow(r);
    if (take && !code.isEmpty())
        Grid->setCol(visible + 2);
}

void TSlipForm::GridSelectCell(int, int row, bool &canSelect)
{
    // Rows past the last line cannot be selected, so the cursor never leaves the lines in use.
    if (row > GridTemp->RowCount() - 1) {
        canSelect = false;
        return;
    }
    // Everything below works on the cell being left (Grid's current row and column), not on the
    // target.
    const int r = Grid->Row();
    if (r < 1 || r >= GridTemp->RowCount())
        return;
    Grid->CommitEditor(); // the text being typed in the cell that is left
    // A toggled column of the current line takes its default once the cursor was there.
    for (int i = 0; i < m_kind.lineColumns.size(); ++i) {
        const SlipLineColumn &c = m_kind.lineColumns.at(i);
        const int hidden = m_kind.firstTempColumn() + i;
        // An empty toggled cell gets the first toggle text as soon as the cursor leaves any cell
        // of its line.
        if (!c.toggle.isEmpty() && GridTemp->Cells(hidden, r).isEmpty())
            GridTemp->setCells(hidden, r, c.toggle.first());
    }
    // A typed column takes what was typed when the cursor leaves it.
    const int i = Grid->Col() - m_kind.firstGridColumn();
    // Only typed kind columns are copied back. Text typed into a material or step column is kept
    // only through its picker.
    if (i >= 0 && i < m_kind.lineColumns.size() && m_kind.lineColumns.at(i).toggle.isEmpty()) {
        GridTemp->setCells(m_kind.firstTempColumn() + i, r, Grid->Cells(Grid->Col(), r));
        ShowTempRow(r);
    }
}

void TSlipForm::GridExit()
{
    bool canSelect = true;
    // Row 0 always passes the row test, so leaving the grid takes in the current cell like moving
    // within it does. The canSelect answer is discarded.
    GridSelectCell(Grid->Col(), 0, canSelect);
}

void TSlipForm::GridKeyPress(QChar &key)
{
    const int i = Grid->Col() - m_kind.firstGridColumn();
    // Keys in columns without toggle texts are left to the grid.
    if (i < 0 || i >= m_kind.lineColumns.size() || m_kind.lineColumns.at(i).toggle.isEmpty())
        return;
    const QStringList &toggle = m_kind.lineColumns.at(i).toggle;
    const bool space = key == QChar(' ');
    // Every key is swallowed in a toggled column, and only a space changes it.
    key = QChar(0);
    const int r = Grid->Row();
    if (!space || r < 1 || r >= GridTemp->RowCount())
        return;
    const int hidden = m_kind.firstTempColumn() + i;
    const QString now = GridTemp->Cells(hidden, r);
    // A space swaps toggle 0 and toggle 1. Any other text, such as an empty cell, becomes toggle
    // 2, so a toggled column needs three texts.
    GridTemp->setCells(hidden, r,
                       now == toggle.at(0)   ? toggle.at(1)
                       : now == toggle.at(1) ? toggle.at(0)
                                             : toggle.at(2));
    ShowTempRow(r);
}

void TSlipForm::takeTypedValues()
{
    // Both editors are committed and the current line cell is copied into GridTemp, so text still
    // being typed counts for a save or approval.
    GridHead->CommitEditor();
    Grid->CommitEditor();
    GridExit();
}

// ---- Lines ----------------------------------------------------------------------------

void TSlipForm::TbInsertLineClick()
{
    const int r = Grid->Row();
    // The row is inserted at the same index in both grids, keeping Grid row n and GridTemp row n
    // the same line.
    GridTemp->InsertRow(r);
    Grid->InsertRow(r);
}

void TSlipForm::TbDelLineClick()
{
    const int r = Grid->Row();
    // With more than one line, the row goes from both grids and the cursor steps up. The only line
    // is emptied instead of removed, so GridTemp keeps two rows.
    if (GridTemp->RowCount() > 2) {
        GridTemp->RemoveRow(r);
        Grid->RemoveRow(r);
        if (r > 1)
            Grid->setRow(r - 1);
        UpdateSum();
    } else {
        for (int c = 0; c < GridTemp->ColCount(); ++c)
            GridTemp->setCells(c, 1, QString());
        ShowTempRow(-1);
        Grid->setRow(1);
    }
}

// ---- Saving, approving, withdrawing, deleting -----------------------------------------

QVector<Slip> TSlipForm::slipsFromWindow() const
{
    // One slip per number box, and at least one. Every slip gets all of GridTemp's lines,
    // including rows without a code. Head values are read for slip n.
    const int slips = qMax(1, int(m_kind.numberBoxes.size()));
    QVector<Slip> out;
    for (int n = 0; n < slips; ++n) {
        Slip s;
        // Without number boxes, the single slip has an empty number.
        s.number = NumberBoxes.isEmpty() ? QString() : NumberBoxes.at(n)->text();
        s.staffCode = headValue(SlipHeadCell::StaffCode, n);
        s.staffName = headValue(SlipHeadCell::StaffName, n);
        s.weight = TextToFloat(headValue(SlipHeadCell::Weight, n));
        s.remark = headValue(SlipHeadCell::Remark, n);
        const SlipHeadCell *step = m_kind.headCell(SlipHeadCell::StepCode, n);
        const bool notQualified = headValue(SlipHeadCell::Qualified, n) == NotQualified;
        const int first = m_kind.firstTempColumn();
        for (int r = 1; r < GridTemp->RowCount(); ++r) {
            SlipLine l;
            l.materialCode = GridTemp->Cells(0, r);
            l.materialMnemonic = GridTemp->Cells(1, r);
            l.materialName = GridTemp->Cells(2, r);
            if (m_kind.lineSteps) {
                l.stepCode = GridTemp->Cells(3, r);
                l.stepMnemonic = GridTemp->Cells(4, r);
                l.stepName = GridTemp->Cells(5, r);
            } else if (step) {
                l.stepCode = GridHead->Cells(step->col, step->row);
            }
            // The head's qualified state is the default, and a line's own qualified column
            // overrides it.
            l.qualified = !notQualified;
            for (int i = 0; i < m_kind.lineColumns.size(); ++i) {
                const SlipLineColumn &c = m_kind.lineColumns.at(i);
                const QString text = GridTemp->Cells(first + i, r);
                switch (c.field) {
                case SlipLineColumn::Quantity:
                    l.quantity = TextToFloat(text);
                    break;
                case SlipLineColumn::Weight:
                    l.weight = TextToFloat(text);
                    break;
                case SlipLineColumn::Qualified:
                    // Any text other than toggle 1, including an empty one, counts as qualified.
                    l.qualified = text != c.toggle.at(1);
                    break;
                case SlipLineColumn::Nature:
                    l.output = text == c.toggle.at(1);
                    break;
                case SlipLineColumn::Remark:
                    l.remark = text;
                    break;
                }
            }
            s.lines.append(l);
        }
        out.append(s);
    }
    return out;
}

void TSlipForm::dropUnknownLines(const Slip &checked)
{
    // Line i of the checked slip matches GridTemp row i + 1. Where the checked line is empty but
    // the row still has a material code, the code is cleared, so the totals and the Enter check
    // treat the row as having no material.
    for (int i = 0; i < checked.lines.size(); ++i)
        if (checked.lines.at(i).isEmpty() && !GridTemp->Cells(0, i + 1).isEmpty())
            GridTemp->setCells(0, i + 1, QString());
}

int TSlipForm::SaveNote(const QString &MakerCode, bool ReloadAfterSave, bool ApproveWithoutAsking,
                        const QString &Question)
{
    // Opening entries take their own path, with a fixed question and no approval.
    if (m_kind.family == SlipKind::Opening)
        return SaveOpening();
    QVector<Slip> slips = slipsFromWindow();
    const SlipBook::SaveCheck check =
        m_kind.family == SlipKind::Pair ? SlipPair::check(m_conn, slips) : m_book.check(slips[0]);
    dropUnknownLines(slips[0]);
    // The period is announced before any refusal is shown.
    showPeriod(check);
    if (!check.refusal.isEmpty()) {
        Messages::showMessage(check.refusal, this);
        return -1;
    }
    const Slip loaded = loadedSlip();
    // A loaded slip exists only outside pairs and only in the loaded state. Pairs always pass no
    // loaded slip to the save.
    const bool isLoaded = m_kind.family != SlipKind::Pair && m_editState != 0;
    // A slip changed at another workstation since it was loaded is refused before the
    // question; the save checks it again under its locks.
    if (isLoaded) {
        if (const QString stale = m_book.staleRefusal(loaded, check.period); !stale.isEmpty()) {
            Messages::showMessage(stale, this);
            return -1;
        }
    }
    // The question decides approval only: No still saves the slip unapproved. Without a question
    // and without ApproveWithoutAsking, nothing is approved.
    bool approve = ApproveWithoutAsking;
    if (!approve && !Question.isEmpty())
        approve = Messages::messageBox(Question, QStringLiteral("提示"), Messages::MbYesNo,
                                       Messages::IconQuestion, this) == Messages::IdYes;
    // A refusal from the save becomes a message and -1. Any other exception goes on to the
    // caller's guarded.
    try {
        if (m_kind.family == SlipKind::Pair)
            SlipPair::save(m_conn, slips, check, approve, MakerCode, m_operatorCode);
        else
            m_book.save(slips[0], check, isLoaded ? &loaded : nullptr, approve, MakerCode,
                        m_operatorCode);
    } catch (const SlipRefused &refused) {
        Messages::showMessage(refused.text(), this);
        return -1;
    }
    // There are at least as many slips as boxes, so every box gets the number its slip holds after
    // the save.
    for (int i = 0; i < NumberBoxes.size(); ++i)
        NumberBoxes.at(i)->setText(slips.at(i).number);
    // Returns 1 after a save and -1 after any refusal.
    if (ReloadAfterSave) {
        ClearNote();
        NewNote();
        GridHead->setFocus();
    }
    return 1;
}

int TSlipForm::SaveOpening()
{
    // The entry is checked and saved through OpeningBook, not m_book.
    OpeningBook book(m_conn, m_kind);
    Slip entry = slipsFromWindow().first();
    const SlipBook::SaveCheck check = book.check(entry);
    dropUnknownLines(entry);
    showPeriod(check);
    if (!check.refusal.isEmpty()) {
        Messages::showMessage(check.refusal, this);
        return -1;
    }
    // Only Yes saves: No, Esc and the close box leave everything unwritten.
    if (Messages::messageBox(m_kind.question, QStringLiteral("提示"), Messages::MbYesNo,
                             Messages::IconQuestion, this) != Messages::IdYes)
        return -1;
    // No refusal is caught here, so a failing save reaches the caller's guarded.
    book.save(entry, check);
    // The remark is read before ClearNote empties the head. No new number is drawn afterwards.
    const QString remark = headValue(SlipHeadCell::Remark);
    ClearNote();
    if (m_kind.keepRemark)
        setHeadValue(SlipHeadCell::Remark, 0, remark);
    GridHead->setFocus();
    return 1;
}

void TSlipForm::tbSaveClick()
{
    // The save uses the operator as maker, starts a fresh slip afterwards, and asks the kind's
    // question about approving.
    guarded([this] {
        takeTypedValues();
        SaveNote(m_operatorCode, true, false, m_kind.question);
    });
}

void TSlipForm::TbCheckClick()
{
    guarded([this] {
        // The approve button toggles: it approves an unapproved slip and withdraws an approved
        // one.
        if (m_checkState == 0)
            approve();
        else
            withdraw();
    });
}

void TSlipForm::approve()
{
    takeTypedValues();
    const QString maker = GridInfomation->Cells(1, 0);
    // The maker code is the text before the first blank, so "A01 name" gives "A01". With no blank
    // it is empty.
    const int blank = int(maker.indexOf(' '));
    const QString makerCode = blank < 0 ? QString() : maker.left(blank);
    // The typed text is taken first, then a new slip is refused through guarded's error box.
    if (m_editState == 0)
        throw std::runtime_error(QStringLiteral("单据为增加状态，审核失败！").toStdString());
    // Approval saves the slip again with the approval given, skipping the question.
    SaveNote(makerCode, true, true, QString());
}

void TSlipForm::withdraw()
{
    // A refusal leaves the checker and approved state as they were. Other exceptions reach
    // guarded.
    try {
        m_book.withdraw(loadedSlip());
    } catch (const SlipRefused &refused) {
        Messages::showMessage(refused.text(), this);
        return;
    }
    // After a withdrawal the checker is cleared, and save and delete are enabled again.
    GridInfomation->setCells(3, 0, QString());
    SetCheckState(0);
}

void TSlipForm::TbDeleteNoteClick()
{
    guarded([this] {
        // Deleting needs a loaded slip; isDeletable and a confirmation follow.
        if (m_editState == 0) {
            Messages::showMessage(QStringLiteral("系统错误，目前单据处于增加状态！"), this);
            return;
        }
        const QString number = EdtNo->text();
        if (!m_book.isDeletable(number)) {
            Messages::showMessage(SlipBook::deleteRefusedText(), this);
            return;
        }
        // Only an answer of No returns here.
        if (Messages::messageBox(QStringLiteral("是否真的删除【") + number +
                                     QStringLiteral("】单据？"),
                                 QStringLiteral("提示"), Messages::MbYesNo, Messages::IconQuestion,
                                 this) == Messages::IdNo)
            return;
        try {
            m_book.remove(loadedSlip());
        } catch (const SlipRefused &refused) {
            Messages::showMessage(refused.text(), this);
            return;
        } catch (const std::exception &) {
            return; // rolled back; the window stays as it was
        }
        // After a delete the window starts a fresh slip.
        ClearNote();
        NewNote();
    });
}

// ---- Browsing -------------------------------------------------------------------------

void TSlipForm::TbFirstClick()
{
    // An empty number means there is nothing to go to, and the window keeps what it shows.
    const QString n = m_book.firstNumber();
    if (!n.isEmpty())
        LoadNote(n);
}

void TSlipForm::TbPreviousClick()
{
    const QString n = m_book.previousNumber(EdtNo->text());
    if (!n.isEmpty())
        LoadNote(n);
}

void TSlipForm::TbNextClick()
{
    // Past the last slip the window starts a fresh one, where the other browsing buttons stay put.
    const QString n = m_book.followingNumber(EdtNo->text());
    if (!n.isEmpty()) {
        LoadNote(n);
    } else {
        ClearNote();
        NewNote();
    }
}

void TSlipForm::TbLastClick()
{
    const QString n = m_book.lastNumber();
    if (!n.isEmpty())
        LoadNote(n);
}

void TSlipForm::TbNoteNoClick()
{
    // The dialog lives in its own block, so it is gone before the load or the message.
    QString number;
    {
        TFrmPubGetNoteNo dialog(this);
        dialog.SetHead(m_book.numberHead());
        dialog.SetHeadEditable(false);
        Modal::exec(dialog);
        number = dialog.GetNoteNo();
    }
    // An empty answer does nothing.
    if (number.isEmpty())
        return;
    if (m_book.exists(number))
        LoadNote(number);
    else
        Messages::showMessage(QStringLiteral("单据号[") + number + QStringLiteral("]不存在！"),
                              this);
}

void TSlipForm::TbExitClick()
{
    // Because of WA_DeleteOnClose, closing also deletes the window.
    close();
}

void TSlipForm::guarded(const std::function<void()> &command)
{
    // SlipFailure is caught first, so if it also derives from std::exception its own text is
    // shown. Exceptions of other types pass through.
    try {
        command();
    } catch (const SlipFailure &f) {
        Messages::showError(f.text(), this);
    } catch (const std::exception &e) {
        Messages::showError(QString::fromUtf8(e.what()), this);
    }
}
