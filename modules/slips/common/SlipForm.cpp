#include "SlipForm.h"

#include "KvCellFormat.h"
#include "KvKeys.h"
#include "KvStringGrid.h"
#include "Messages.h"
#include "Modal.h"
#include "NumberFormat.h"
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
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace KvKey;

namespace {

const QString Qualified = QStringLiteral("合格");
const QString NotQualified = QStringLiteral("不合格");

// The toolbar pictures: one drawn 32 x 32 picture per image index.
QIcon toolImage(int index)
{
    static const char *const glyphs[] = {"+", "-", "存", "注", "码", "助", "号", "|<",
                                         "<", ">", ">|", "审", "弃", "删", "?",  "×"};
    static const QColor colors[] = {Qt::darkGreen, Qt::darkRed,   Qt::darkBlue,  Qt::gray,
                                    Qt::darkCyan,  Qt::darkCyan,  Qt::darkBlue,  Qt::darkGreen,
                                    Qt::darkGreen, Qt::darkGreen, Qt::darkGreen, Qt::darkBlue,
                                    Qt::darkRed,   Qt::darkRed,   Qt::darkGray,  Qt::black};
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colors[index]);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QString::fromUtf8(glyphs[index]));
    return QIcon(pm);
}

QLineEdit *flatEdit(QWidget *parent, const char *name, int width)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFixedWidth(width);
    e->setStyleSheet(QStringLiteral("border: 1px solid white; color: navy; background: white;"));
    return e;
}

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
    GridHead->setParent(panel4);
    Grid->setParent(panel4);
    p4->addWidget(GridHead);
    p4->addWidget(Grid, 1);
    auto *panel5 = new QFrame(FlatPanel2);
    panel5->setObjectName(QStringLiteral("FlatPanel5"));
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
    auto *pi = new QVBoxLayout(info);
    pi->setContentsMargins(0, 8, 0, 8);
    GridInfomation->setParent(info);
    pi->addWidget(GridInfomation);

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
    QAction *a = bar->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    setImage(a, image);
    return a;
}

void TSlipForm::setImage(QAction *action, int image)
{
    action->setIcon(toolImage(image));
    action->setProperty("ImageIndex", image);
}

void TSlipForm::buildToolbars()
{
    TBDock1 = new QWidget(Panel);
    TBDock1->setObjectName(QStringLiteral("TBDock1"));
    TBDock1->setFixedHeight(42);
    auto *dock = new QHBoxLayout(TBDock1);
    dock->setContentsMargins(0, 0, 0, 0);
    dock->setSpacing(2);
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
    TbNote->setVisible(false);

    TBToolbar1 = newBar("TBToolbar1", QStringLiteral("选择工具条"));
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
    SubGx = comboItem("SubGx", TbGx1, "TbGx1", QStringLiteral("工序编码"), TbGx2, "TbGx2",
                      QStringLiteral("工序助记符"), SubGxAction);

    TBToolbar3 = newBar("TBToolbar3", QStringLiteral("操作工具条"));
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
    TbHelp = addButton(TBToolbar3, "TbHelp", QStringLiteral("帮助"), 14);
    TbExit = addButton(TBToolbar3, "TbExit", QStringLiteral("关闭"), 15);
    dock->addStretch();

    connect(TbInsertLine, &QAction::triggered, this,
            [this] { guarded([this] { TbInsertLineClick(); }); });
    connect(TbDelLine, &QAction::triggered, this,
            [this] { guarded([this] { TbDelLineClick(); }); });
    connect(tbSave, &QAction::triggered, this, [this] { tbSaveClick(); });
    connect(TbCl1, &QAction::triggered, this, [this] { TbCl1Click(); });
    connect(TbCl2, &QAction::triggered, this, [this] { TbCl2Click(); });
    connect(SubCl, &QToolButton::clicked, this, [this] { SubClClick(); });
    connect(TbGx1, &QAction::triggered, this, [this] { TbGx1Click(); });
    connect(TbGx2, &QAction::triggered, this, [this] { TbGx2Click(); });
    connect(SubGx, &QToolButton::clicked, this, [this] { SubGxClick(); });
    connect(TbNoteNo, &QAction::triggered, this, [this] { guarded([this] { TbNoteNoClick(); }); });
    connect(TbFirst, &QAction::triggered, this, [this] { guarded([this] { TbFirstClick(); }); });
    connect(TbPrevious, &QAction::triggered, this,
            [this] { guarded([this] { TbPreviousClick(); }); });
    connect(TbNext, &QAction::triggered, this, [this] { guarded([this] { TbNextClick(); }); });
    connect(TbLast, &QAction::triggered, this, [this] { guarded([this] { TbLastClick(); }); });
    connect(TbCheck, &QAction::triggered, this, [this] { TbCheckClick(); });
    connect(TbDeleteNote, &QAction::triggered, this, [this] { TbDeleteNoteClick(); });
    connect(TbExit, &QAction::triggered, this, [this] { TbExitClick(); });
}

void TSlipForm::buildHead()
{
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
    EdtTime->setVisible(!m_kind.timeColumn.isEmpty());
    LblNoCaption = new QLabel(m_kind.numberLabel, PnlHead);
    LblNoCaption->setObjectName(QStringLiteral("LblNoCaption"));
    EdtNo = flatEdit(PnlHead, "EdtNo", 120);

    Label3->move(4, 2);
    Label3->adjustSize();
    Label2->move(4, 32);
    Label2->adjustSize();
    EdtDate->move(Label2->x() + Label2->width() + 2, 29);
    EdtTime->move(EdtDate->x() + EdtDate->width() + 4, 29);
    LblNoCaption->adjustSize();
    EdtNo->move(0, 29);
    LblNoCaption->move(0, 32);
}

void TSlipForm::buildGrids()
{
    FlatPanel2 = new QFrame(Panel);
    FlatPanel2->setObjectName(QStringLiteral("FlatPanel2"));

    GridHead = makeGrid(FlatPanel2, "GridHead");
    GridHead->setColCount(6);
    GridHead->setRowCount(2);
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
    GridHead->setFixedHeight(2 * 20 + 4);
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
    GridHead->OnKeyDown = [this](QObject *, int &key, Qt::KeyboardModifiers) {
        guarded([&] { GridHeadKeyDown(key); });
    };

    Grid = makeGrid(FlatPanel2, "Grid");
    Grid->setColCount(7);
    Grid->setRowCount(30);
    Grid->setFixedRows(1);
    Grid->setFixedCols(0);
    Grid->setDefaultRowHeight(20);
    Grid->setOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect |
                     goColSizing | goEditing | goAlwaysShowEditor);
    const int lineWidths[] = {103, 130, 95, 123, 71, 70, 64};
    for (int c = 0; c < 7; ++c)
        Grid->setColWidths(c, lineWidths[c]);
    Grid->setReverseLineColor(KvColor::clWhite);
    Grid->setHCol({QStringLiteral("材料编码"), QStringLiteral("材料名称"),
                   QStringLiteral("工序编码"), QStringLiteral("工序名称"),
                   QStringLiteral("材料数量"), QStringLiteral("合格情况"), QStringLiteral("备注")});
    Grid->OnGetCellColor = [](QObject *, int row, int, TGridDrawState, QBrush &, TKvFont &font) {
        font.Color = row == 0 ? KvColor::clGreen : KvColor::clNavy;
    };
    Grid->OnGetAlignment = [](QObject *, int row, int col, TAlignment &a) {
        a = row == 0 ? taCenter : col == 4 ? taRightJustify : taLeftJustify;
    };
    Grid->OnKeyDown = [this](QObject *, int &key, Qt::KeyboardModifiers) {
        guarded([&] { GridKeyDown(key); });
    };
    Grid->OnKeyPress = [this](QObject *, QChar &key) { GridKeyPress(key); };
    Grid->OnSelectCell = [this](QObject *, int col, int row, bool &canSelect) {
        GridSelectCell(col, row, canSelect);
    };
    Grid->OnExit = [this](QObject *) { GridExit(); };

    GridSum = makeGrid(FlatPanel2, "GridSum");
    GridSum->setColCount(7);
    GridSum->setRowCount(1);
    GridSum->setFixedRows(0);
    GridSum->setFixedCols(0);
    GridSum->setScrollBars(ssNone);
    GridSum->setDefaultRowHeight(25);
    for (int c = 0; c < 7; ++c)
        GridSum->setColWidths(c, lineWidths[c]);
    GridSum->setAlignment(taRightJustify);
    GridSum->setHCol({QStringLiteral("合  计：  ")});
    GridSum->setEnabled(false);
    GridSum->OnGetCellColor = [](QObject *, int, int col, TGridDrawState, QBrush &, TKvFont &font) {
        font.Color = col == 0 ? KvColor::clGreen : KvColor::clNavy;
    };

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
    GridInfomation->OnGetAlignment = [](QObject *, int, int col, TAlignment &a) {
        a = col % 2 == 0 ? taRightJustify : taLeftJustify;
    };
    GridInfomation->OnGetCellColor = [](QObject *, int, int col, TGridDrawState, QBrush &,
                                        TKvFont &font) {
        font.Color = col == 1 || col == 3 ? KvColor::clRed
                     : col % 2 == 1       ? KvColor::clNavy
                                          : KvColor::clGreen;
    };

    GridTemp = makeGrid(this, "GridTemp");
    GridTemp->setColCount(9);
    GridTemp->setRowCount(2);
    GridTemp->setFixedRows(1);
    GridTemp->setFixedCols(0);
    GridTemp->setHCol(
        {QStringLiteral("0材料编码"), QStringLiteral("1助记符"), QStringLiteral("2材料名称"),
         QStringLiteral("3工序编码"), QStringLiteral("4助记符"), QStringLiteral("5工序名称"),
         QStringLiteral("6材料数量"), QStringLiteral("7合格情况"), QStringLiteral("8备注")});
    GridTemp->setVisible(false);
}

// ---- Opening, layout ------------------------------------------------------------------

void TSlipForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        guarded([this] { FormShow(); });
    }
}

void TSlipForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FlatPanel2Resize();
}

void TSlipForm::FormShow()
{
    WriteWorkLog(m_conn, m_operatorCode, m_kind.caption,
                 QStringLiteral("进入") + m_kind.caption + QStringLiteral("模块"));
    // The client places module windows at the top left of its work area.

    const QString weightDecimals =
        ReadSysParam(m_conn, QStringLiteral("Jb_zljd"), QStringLiteral("2"));
    const QString qtyDecimals =
        ReadSysParam(m_conn, QStringLiteral("Jb_sljd"), QStringLiteral("2"));
    const QString s = QStringLiteral("S");
    GridHead->setColProperty({s, s, s, s, s, weightDecimals});
    Grid->setColProperty({s, s, s, s, qtyDecimals, s, s});
    GridSum->setColProperty(Grid->ColProperty());
    GridTemp->setColProperty({s, s, s, s, s, s, qtyDecimals, s, s});

    GridHead->setCells(0, 0, m_kind.headLabels.value(0));
    GridHead->setCells(2, 0, m_kind.headLabels.value(1));
    GridHead->setCells(4, 0, m_kind.headLabels.value(2));
    GridHead->setCells(0, 1, m_kind.headLabels.value(3));
    GridInfomation->setCells(0, 0, QStringLiteral("制 单 人:"));
    GridInfomation->setCells(2, 0, QStringLiteral("审 核 人:"));

    SetClShowMode(0);
    SetGxShowMode(0);
    SetEditState(0);
    SetCheckState(0);
    FlatPanel2Resize();
    NewNote();
    // Typing straight away goes into the first head field.
    moveHead(1, 0);
    GridHead->setFocus();
}

void TSlipForm::FlatPanel2Resize()
{
    EdtNo->move(PnlHead->width() - EdtNo->width() - 10, EdtNo->y());
    LblNoCaption->move(EdtNo->x() - LblNoCaption->width(), LblNoCaption->y());
    Label1->setGeometry(0, 0, PnlHead->width(), 36);
    Grid->StretchColumn(6);
    GridSum->StretchColumn(6);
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
    if (const auto number = m_book.nextNumber(m_book.numberHead()))
        EdtNo->setText(*number);
    EdtDate->setText(GetServerDate(m_conn).toString(QStringLiteral("yyyy-MM-dd")));
    if (!m_kind.timeColumn.isEmpty())
        EdtTime->setText(GetServerDate(m_conn).toString(QStringLiteral("HH:mm:ss")));
    GridInfomation->setCells(1, 0, m_operatorCode + ' ' + GetOperatorName(m_conn, m_operatorCode));
    SetEditState(0);
    SetCheckState(0);
}

void TSlipForm::LoadNote(const QString &number)
{
    ClearNote();
    SetEditState(1);
    const auto slip = m_book.load(number);
    if (slip) {
        EdtNo->setText(slip->number);
        const QString d = slip->date, t = slip->time;
        EdtDate->setText(d.mid(0, 4) + '-' + d.mid(4, 2) + '-' + d.mid(6, 2));
        if (!m_kind.timeColumn.isEmpty())
            EdtTime->setText(t.mid(0, 2) + ':' + t.mid(2, 2) + ':' + t.mid(4, 2));
        GridInfomation->setCells(1, 0, slip->makerCode + ' ' + slip->makerName);
        GridHead->setCells(1, 0, slip->staffCode);
        GridHead->setCells(3, 0, slip->staffName);
        GridHead->setCells(5, 0, KvGeneralNumber(slip->weight));
        GridHead->setCells(1, 1, slip->remark);
        SetCheckState(slip->isApproved() ? 1 : 0);
        GridInfomation->setCells(3, 0, slip->checkerCode + ' ' + slip->checkerName);
        for (int i = 0; i < slip->lines.size(); ++i) {
            const SlipLine &l = slip->lines.at(i);
            const int n = i + 1;
            GridTemp->setRowCount(n + 1);
            const QStringList values = {l.materialCode,
                                        l.materialMnemonic,
                                        l.materialName,
                                        l.stepCode,
                                        l.stepMnemonic,
                                        l.stepName,
                                        KvGeneralNumber(l.quantity),
                                        l.qualified ? Qualified : NotQualified,
                                        l.remark};
            for (int c = 0; c < values.size(); ++c)
                GridTemp->setCells(c, n, values.at(c));
        }
    }
    if (Grid->RowCount() < GridTemp->RowCount())
        Grid->setRowCount(GridTemp->RowCount());
    ShowTempRow(-1);
}

void TSlipForm::ClearNote()
{
    EdtNo->clear();
    for (const QPoint &cell : {QPoint(1, 0), QPoint(3, 0), QPoint(5, 0), QPoint(1, 1)})
        GridHead->setCells(cell.x(), cell.y(), QString());
    moveHead(1, 0);
    GridInfomation->setCells(1, 0, QString());
    GridInfomation->setCells(3, 0, QString());
    Grid->setRow(1);
    Grid->setCol(0);
    for (int r = 1; r < GridTemp->RowCount(); ++r)
        for (int c = 0; c < GridTemp->ColCount(); ++c)
            GridTemp->setCells(c, r, QString());
    GridTemp->setRowCount(2);
    ShowTempRow(-1);
}

void TSlipForm::ShowTempRow(int line)
{
    auto copy = [this](int r) {
        if (r >= Grid->RowCount())
            return;
        Grid->setCells(0, r, GridTemp->Cells(m_clShowMode == 1 ? 1 : 0, r));
        Grid->setCells(1, r, GridTemp->Cells(2, r));
        Grid->setCells(2, r, GridTemp->Cells(m_gxShowMode == 1 ? 4 : 3, r));
        Grid->setCells(3, r, GridTemp->Cells(5, r));
        Grid->setCells(4, r, GridTemp->Cells(6, r));
        Grid->setCells(5, r, GridTemp->Cells(7, r));
        Grid->setCells(6, r, GridTemp->Cells(8, r));
    };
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
    double sum = 0;
    for (int r = 1; r < Grid->RowCount(); ++r)
        if (r < GridTemp->RowCount() && !GridTemp->Cells(0, r).isEmpty())
            sum += TextToFloat(Grid->Cells(4, r));
    GridSum->setCells(4, 0, KvGeneralNumber(sum));
}

double TSlipForm::TextToFloat(const QString &text)
{
    return parseNumber(text);
}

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
    if (state != 0 && state != 1)
        return;
    m_editState = state;
    TbCheck->setEnabled(state == 1);
    TbDeleteNote->setEnabled(state == 1);
}

void TSlipForm::SetCheckState(int state)
{
    if (state == 1) {
        m_checkState = 1;
        setImage(TbCheck, 12);
        tbSave->setEnabled(false);
        TbDeleteNote->setEnabled(false);
    } else if (state == 0) {
        m_checkState = 0;
        setImage(TbCheck, 11);
        tbSave->setEnabled(true);
        if (m_editState == 1)
            TbDeleteNote->setEnabled(true);
    }
}

// ---- Keys and pickers -----------------------------------------------------------------

void TSlipForm::moveHead(int col, int row)
{
    GridHead->setRow(row);
    GridHead->setCol(col);
}

void TSlipForm::GridHeadKeyDown(int &key)
{
    if (key != VK_RETURN && key != VK_UP && key != VK_DOWN)
        return;
    const int k = key;
    key = 0; // the head grid never moves by itself
    GridHead->CommitEditor();
    const QPoint cell(GridHead->Col(), GridHead->Row());
    if (cell == QPoint(1, 0)) {
        if (k == VK_RETURN)
            headStaffPicker(0);
        else if (k == VK_DOWN)
            moveHead(3, 0);
    } else if (cell == QPoint(3, 0)) {
        if (k == VK_RETURN)
            headStaffPicker(1);
        else
            moveHead(k == VK_UP ? 1 : 5, 0);
    } else if (cell == QPoint(5, 0)) {
        if (k == VK_UP)
            moveHead(3, 0);
        else
            moveHead(1, 1);
    } else if (cell == QPoint(1, 1)) {
        if (k == VK_UP)
            moveHead(5, 0);
        else
            Grid->setFocus();
    }
}

void TSlipForm::headStaffPicker(int mode)
{
    TFrmPubSelectZy picker(this);
    picker.SetConn(m_conn);
    QString code = GridHead->Cells(1, 0), name = GridHead->Cells(3, 0);
    const int answer = picker.CheckInput(m_kind.staffType, code, name, mode);
    if (answer == 1) {
        Modal::exec(picker);
        if (picker.GetSelected(code, name) == 1) {
            GridHead->setCells(1, 0, code);
            GridHead->setCells(3, 0, name);
            moveHead(5, 0);
        }
        return;
    }
    GridHead->setCells(1, 0, code);
    GridHead->setCells(3, 0, name);
    if (!code.isEmpty())
        moveHead(5, 0);
}

void TSlipForm::GridKeyDown(int &key)
{
    if (key != VK_RETURN)
        return;
    key = 0;
    Grid->CommitEditor();
    const int r = Grid->Row();
    switch (Grid->Col()) {
    case 0:
    case 1:
        linePicker<TFrmPubSelectCl>(r, 0, 0, m_clShowMode, Grid->Col() == 0 ? m_clShowMode : 2);
        break;
    case 2:
    case 3:
        linePicker<TFrmPubSelectGx>(r, 2, 3, m_gxShowMode, Grid->Col() == 2 ? m_gxShowMode : 2);
        break;
    case 4:
        Grid->setCol(5);
        break;
    case 5:
        Grid->setCol(6);
        break;
    case 6:
        if (GridTemp->Cells(0, r).isEmpty()) {
            Messages::showMessage(QStringLiteral("材料编码不能为空！"), this);
            Grid->setCol(0);
            break;
        }
        if (r >= GridTemp->RowCount() - 1) {
            GridTemp->setRowCount(r + 2);
            if (Grid->RowCount() < GridTemp->RowCount())
                Grid->setRowCount(GridTemp->RowCount());
        }
        Grid->setRow(r + 1);
        Grid->setCol(0);
        break;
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
    QString code = showMode == 0 ? Grid->Cells(visible, r) : QString();
    QString mnemonic = showMode == 1 ? Grid->Cells(visible, r) : QString();
    QString name = Grid->Cells(visible + 1, r);
    const int answer = picker.CheckInput(code, mnemonic, name, mode);
    bool take = true;
    if (answer == 1) {
        Modal::exec(picker);
        take = picker.GetSelected(code, mnemonic, name) == 1;
    }
    if (take) {
        GridTemp->setCells(hidden, r, code);
        GridTemp->setCells(hidden + 1, r, mnemonic);
        GridTemp->setCells(hidden + 2, r, name);
    }
    ShowTempRow(r);
    if (take && !code.isEmpty())
        Grid->setCol(visible + 2);
}

void TSlipForm::GridSelectCell(int, int row, bool &canSelect)
{
    if (row > GridTemp->RowCount() - 1) {
        canSelect = false;
        return;
    }
    const int r = Grid->Row();
    if (r < 1 || r >= GridTemp->RowCount())
        return;
    Grid->CommitEditor(); // the text being typed in the cell that is left
    if (GridTemp->Cells(7, r).isEmpty())
        GridTemp->setCells(7, r, Qualified);
    if (Grid->Col() == 4) {
        GridTemp->setCells(6, r, Grid->Cells(4, r));
        ShowTempRow(r);
    } else if (Grid->Col() == 6) {
        GridTemp->setCells(8, r, Grid->Cells(6, r));
        ShowTempRow(r);
    }
}

void TSlipForm::GridExit()
{
    bool canSelect = true;
    GridSelectCell(Grid->Col(), 0, canSelect);
}

void TSlipForm::GridKeyPress(QChar &key)
{
    if (Grid->Col() != 5)
        return;
    const bool space = key == QChar(' ');
    key = QChar(0);
    const int r = Grid->Row();
    if (!space || r < 1 || r >= GridTemp->RowCount())
        return;
    GridTemp->setCells(7, r, GridTemp->Cells(7, r) == Qualified ? NotQualified : Qualified);
    ShowTempRow(r);
}

void TSlipForm::takeTypedValues()
{
    GridHead->CommitEditor();
    Grid->CommitEditor();
    GridExit();
}

// ---- Lines ----------------------------------------------------------------------------

void TSlipForm::TbInsertLineClick()
{
    const int r = Grid->Row();
    GridTemp->InsertRow(r);
    Grid->InsertRow(r);
}

void TSlipForm::TbDelLineClick()
{
    const int r = Grid->Row();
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

Slip TSlipForm::slipFromWindow() const
{
    Slip s;
    s.number = EdtNo->text();
    s.staffCode = GridHead->Cells(1, 0);
    s.staffName = GridHead->Cells(3, 0);
    s.weight = TextToFloat(GridHead->Cells(5, 0));
    s.remark = GridHead->Cells(1, 1);
    for (int r = 1; r < GridTemp->RowCount(); ++r) {
        SlipLine l;
        l.materialCode = GridTemp->Cells(0, r);
        l.materialMnemonic = GridTemp->Cells(1, r);
        l.materialName = GridTemp->Cells(2, r);
        l.stepCode = GridTemp->Cells(3, r);
        l.stepMnemonic = GridTemp->Cells(4, r);
        l.stepName = GridTemp->Cells(5, r);
        l.quantity = TextToFloat(GridTemp->Cells(6, r));
        l.qualified = GridTemp->Cells(7, r) != NotQualified;
        l.remark = GridTemp->Cells(8, r);
        s.lines.append(l);
    }
    return s;
}

int TSlipForm::SaveNote(const QString &MakerCode, bool ReloadAfterSave, bool ApproveWithoutAsking,
                        const QString &Question)
{
    Slip slip = slipFromWindow();
    const SlipBook::SaveCheck check = m_book.check(slip);
    // A line whose material is unknown loses its code in the hidden grid.
    for (int i = 0; i < slip.lines.size(); ++i)
        if (slip.lines.at(i).isEmpty() && !GridTemp->Cells(0, i + 1).isEmpty())
            GridTemp->setCells(0, i + 1, QString());
    if (!check.refusal.isEmpty()) {
        Messages::showMessage(check.refusal, this);
        return -1;
    }
    bool approve = ApproveWithoutAsking;
    if (!approve && !Question.isEmpty())
        approve = Messages::messageBox(Question, QStringLiteral("提示"), Messages::MbYesNo,
                                       Messages::IconQuestion, this) == Messages::IdYes;
    try {
        m_book.save(slip, check, m_editState == 0, approve, MakerCode, m_operatorCode);
    } catch (const SlipRefused &refused) {
        Messages::showMessage(refused.text(), this);
        return -1;
    }
    EdtNo->setText(slip.number);
    if (ReloadAfterSave) {
        ClearNote();
        NewNote();
        GridHead->setFocus();
    }
    return 1;
}

void TSlipForm::tbSaveClick()
{
    guarded([this] {
        takeTypedValues();
        SaveNote(m_operatorCode, true, false, QStringLiteral("是否现在就审核该单据？"));
    });
}

void TSlipForm::TbCheckClick()
{
    guarded([this] {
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
    const int blank = int(maker.indexOf(' '));
    const QString makerCode = blank < 0 ? QString() : maker.left(blank);
    if (m_editState == 0)
        throw std::runtime_error(QStringLiteral("单据为增加状态，审核失败！").toStdString());
    SaveNote(makerCode, true, true, QString());
}

void TSlipForm::withdraw()
{
    try {
        m_book.withdraw(EdtNo->text());
    } catch (const SlipRefused &refused) {
        Messages::showMessage(refused.text(), this);
        return;
    }
    GridInfomation->setCells(3, 0, QString());
    SetCheckState(0);
}

void TSlipForm::TbDeleteNoteClick()
{
    guarded([this] {
        if (m_editState == 0) {
            Messages::showMessage(QStringLiteral("系统错误，目前单据处于增加状态！"), this);
            return;
        }
        const QString number = EdtNo->text();
        if (!m_book.isDeletable(number)) {
            Messages::showMessage(SlipBook::deleteRefusedText(), this);
            return;
        }
        if (Messages::messageBox(QStringLiteral("是否真的删除【") + number +
                                     QStringLiteral("】单据？"),
                                 QStringLiteral("提示"), Messages::MbYesNo, Messages::IconQuestion,
                                 this) == Messages::IdNo)
            return;
        try {
            m_book.remove(number);
        } catch (const SlipRefused &refused) {
            Messages::showMessage(refused.text(), this);
            return;
        } catch (const std::exception &) {
            return; // rolled back; the window stays as it was
        }
        ClearNote();
        NewNote();
    });
}

// ---- Browsing -------------------------------------------------------------------------

void TSlipForm::TbFirstClick()
{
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
    QString number;
    {
        TFrmPubGetNoteNo dialog(this);
        dialog.SetHead(m_book.numberHead());
        dialog.SetHeadEditable(false);
        Modal::exec(dialog);
        number = dialog.GetNoteNo();
    }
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
    close();
}

void TSlipForm::guarded(const std::function<void()> &command)
{
    try {
        command();
    } catch (const SlipFailure &f) {
        Messages::showError(f.text(), this);
    } catch (const std::exception &e) {
        Messages::showError(QString::fromUtf8(e.what()), this);
    }
}
