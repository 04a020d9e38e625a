/*
 * The print preview dialog: a caller adds heads and feet, sets a grid and calls Initialize, then
 * ShowModal or OnlyPrint. The layout lives in m_layout and is drawn by m_engine whenever TPageBox
 * paints; printing copies it into a second PageEngine. Saved layouts ("ways") come from m_store
 * and are listed in CmbWay, where index 0 or below is treated as the built-in layout. Each toolbar
 * button and menu item runs through guarded, which turns a thrown std::exception into an error
 * box. The Other menu also exports the grid to HTML or an xlsx workbook.
 */
#include "Print.h"

#include "FileDialogs.h"
#include "Gbk.h"
#include "KvPrintConfig.h"
#include "Messages.h"
#include "Modal.h"
#include "NumberFormat.h"
#include "PrintDialogs.h"
#include "Printers.h"
#include "ReportError.h"
#include "ScreenFit.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <DbError.h>
#include <cstdio>
#include <xlsxwriter.h>

// "参数" opens the layout editor on this window.
std::function<void(TFrmPrint &)> TFrmPrint::ConfigEditor = [](TFrmPrint &report) {
    // A caller may replace ConfigEditor or leave it empty; while it is empty the 参数 button is
    // disabled.
    TFrmKvPrintConfig dialog(&report, &report);
    Modal::exec(dialog);
};

// The paint box on the page panel: draws the current page and zooms on a left click.
class TPageBox : public QWidget
{
public:
    TPageBox(TFrmPrint *report, QWidget *parent) : QWidget(parent), m_report(report)
    {
        setObjectName(QStringLiteral("PntBx"));
    }
    // Set by buildControls to the zoom menu; while it is null, a right click shows nothing.
    QMenu *menu = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // paintPage shows a layout problem in status panel 1 instead of drawing the page.
        m_report->paintPage(painter);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // The position is in page-box pixels, which PageClicked and ZoomAt treat as the point to
        // keep in view.
        if (event->button() == Qt::LeftButton)
            m_report->PageClicked(qRound(event->position().x()), qRound(event->position().y()));
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        if (menu)
            menu->popup(event->globalPos());
    }

private:
    TFrmPrint *m_report;
};

namespace {

const QString LayoutFileAsideQuestion =
    QStringLiteral("打印预览将使用默认方案。是否将该文件改名保存，并新建一个打印方案文件？");
const QString LayoutFileAsideDone =
    QStringLiteral("原打印方案文件已改名为“%1”，已新建打印方案文件。");

// The zoom cursors: a magnifier with a plus (zoom in) or a minus (zoom out).
QCursor zoomCursor(bool in)
{
    // The lens is centred at (12, 12) and is also the cursor's hotspot, so a click lands at the
    // lens centre.
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(12, 12), 9, 9);
    p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19, 19), QPointF(29, 29));
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(QPointF(8, 12), QPointF(16, 12));
    // The vertical stroke turns the minus into a plus.
    if (in)
        p.drawLine(QPointF(12, 8), QPointF(12, 16));
    p.end();
    return QCursor(picture, 12, 12);
}

QString escapeHtml(const QString &text)
{
    return text.toHtmlEscaped();
}

QString errorText(const std::exception &e)
{
    // Known report, database and printer errors supply their own message(); any other exception
    // falls back to what(), read as UTF-8.
    if (const auto *r = dynamic_cast<const ReportError *>(&e))
        return r->message();
    if (const auto *d = dynamic_cast<const DbError *>(&e))
        return d->message();
    if (const auto *p = dynamic_cast<const EHPrinter *>(&e))
        return p->message();
    return QString::fromUtf8(e.what());
}

// A cell text that Excel should hold as a number: an optional minus sign, a whole part
// without leading zeros, optional decimals, at most 15 digits. Codes such as "0012", texts
// starting with "+", "=" or "@" and anything else stay text.
bool isPlainNumber(const QString &text)
{
    // "-3.50" and "0" match, while "0012", "+5", ".5", "5." and "1e3" do not.
    static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?$"));
    if (!plain.match(text).hasMatch())
        return false;
    // Only digits are counted, not the sign or the point: "-1234567890.12345" has 15 and passes,
    // and one more digit fails.
    int digits = 0;
    for (const QChar ch : text)
        digits += ch.isDigit() ? 1 : 0;
    return digits <= 15;
}

int decimalsIn(const QString &number)
{
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    // "12.345" has its point at 2 and a size of 6, giving 3 decimals; "12" gives 0.
    return point < 0 ? 0 : int(number.size() - point - 1);
}

// The colour of a report font as an xlsx colour (0xRRGGBB).
lxw_color_t excelColor(const ReportFont &font)
{
    const QColor c = font.color();
    // Red 255, green 128 and blue 0 pack to 0xFF8000.
    return lxw_color_t((c.red() << 16) | (c.green() << 8) | c.blue());
}

} // namespace

TFrmPrint::TFrmPrint(QWidget *parent, ReportEdition edition, const QString &wayFile)
    : QDialog(parent), m_edition(edition), m_engine(m_layout, edition), m_store(wayFile, edition)
{
    setObjectName(QStringLiteral("FrmPrint"));
    setWindowTitle(QStringLiteral("打印预览"));
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    setFont(font);
    // The Second edition starts from its own settings values and always uses mode 1; Initialize
    // forces mode 1 again.
    if (edition == ReportEdition::Second)
        m_layout.settings.setSecondEditionValues();
    m_mode = edition == ReportEdition::Second ? 1 : 0;
    m_engine.setMode(m_mode);
    // The engine writes its progress into the status panels through setStatus.
    m_engine.onStatus = [this](int panel, const QString &text) { setStatus(panel, text); };
    buildControls();
}

TFrmPrint::~TFrmPrint() = default;

void TFrmPrint::buildControls()
{
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    TlBMain = new QToolBar(this);
    TlBMain->setObjectName(QStringLiteral("TlBMain"));
    TlBMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    CmbWay = new QComboBox(TlBMain);
    CmbWay->setObjectName(QStringLiteral("CmbWay"));
    CmbWay->setMinimumWidth(150);
    TlBMain->addWidget(CmbWay);
    connect(CmbWay, &QComboBox::activated, this,
            [this](int index) { guarded([this, index] { loadWay(index); }); });

    // Every button's click calls the member slot inside guarded, so an exception shows a message
    // instead of leaving the event loop.
    auto button = [this](const QString &name, const QString &caption, auto slot) {
        auto *b = new QToolButton(TlBMain);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        TlBMain->addWidget(b);
        connect(b, &QToolButton::clicked, this,
                [this, slot] { guarded([this, slot] { (this->*slot)(); }); });
        return b;
    };
    button(QStringLiteral("TbSave"), QStringLiteral("存盘"), &TFrmPrint::TbSaveClick);
    button(QStringLiteral("TbDelete"), QStringLiteral("删除"), &TFrmPrint::TbDeleteClick);
    button(QStringLiteral("TbPrint"), QStringLiteral("打印"), &TFrmPrint::TbPrintClick);
    button(QStringLiteral("TbZoonIn"), QStringLiteral("放大"), &TFrmPrint::TbZoonInClick);
    button(QStringLiteral("TbZoonOut"), QStringLiteral("缩小"), &TFrmPrint::TbZoonOutClick);
    TbConfig = new QToolButton(TlBMain);
    TbConfig->setObjectName(QStringLiteral("TbConfig"));
    TbConfig->setText(QStringLiteral("参数"));
    TbConfig->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    TbConfig->setAutoRaise(true);
    // ConfigEditor is static and may change after this point, so the click handler checks it again
    // before calling.
    TbConfig->setEnabled(bool(ConfigEditor));
    TlBMain->addWidget(TbConfig);
    connect(TbConfig, &QToolButton::clicked, this, [this] {
        if (ConfigEditor)
            guarded([this] { ConfigEditor(*this); });
    });
    button(QStringLiteral("TbFirst"), QStringLiteral("首页"), &TFrmPrint::TbFirstClick);
    button(QStringLiteral("TbPrevious"), QStringLiteral("上页"), &TFrmPrint::TbPreviousClick);
    button(QStringLiteral("TbNext"), QStringLiteral("下页"), &TFrmPrint::TbNextClick);
    button(QStringLiteral("TbLast"), QStringLiteral("末页"), &TFrmPrint::TbLastClick);

    auto *other = new QToolButton(TlBMain);
    other->setObjectName(QStringLiteral("TbOther"));
    other->setText(QStringLiteral("其它"));
    other->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    other->setAutoRaise(true);
    other->setPopupMode(QToolButton::InstantPopup);
    auto *otherMenu = new QMenu(other);
    // work receives the window pointer, so one helper serves both member calls and captured values
    // such as a zoom.
    auto item = [this](QMenu *menu, const QString &name, const QString &caption, auto work) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this,
                [this, work] { guarded([this, work] { work(this); }); });
        return a;
    };
    item(otherMenu, QStringLiteral("MnuOutput"), QStringLiteral("方案导出"),
         [](TFrmPrint *w) { w->MnuOutputClick(); });
    item(otherMenu, QStringLiteral("MnuInput"), QStringLiteral("方案导入"),
         [](TFrmPrint *w) { w->MnuInputClick(); });
    otherMenu->addSeparator();
    item(otherMenu, QStringLiteral("MnuExcel"), QStringLiteral("转换为Microsoft Excel 格式"),
         [](TFrmPrint *w) { w->MnuExcelClick(); });
    item(otherMenu, QStringLiteral("MnuHtml"), QStringLiteral("转换为HTML格式"),
         [](TFrmPrint *w) { w->MnuHtmlClick(); });
    other->setMenu(otherMenu);
    TlBMain->addWidget(other);
    // Exit goes through guarded like the rest and only closes the dialog.
    button(QStringLiteral("TbExit"), QStringLiteral("退出"), &TFrmPrint::close);
    main->addWidget(TlBMain);

    ScrBxMain = new QScrollArea(this);
    ScrBxMain->setObjectName(QStringLiteral("ScrBxMain"));
    ScrBxMain->setBackgroundRole(QPalette::Dark);
    ScrBxMain->setStyleSheet(QStringLiteral("QScrollArea#ScrBxMain { background: #808080; }"));
    // The scroll area does not resize the panel; fitPage, ZoomAt and ZoomShow set its size, and
    // scroll bars appear once it is larger than the view.
    ScrBxMain->setWidgetResizable(false);
    ScrBxMain->setAlignment(Qt::AlignCenter);
    PnlMain = new QWidget;
    PnlMain->setObjectName(QStringLiteral("PnlMain"));
    PnlMain->setAutoFillBackground(true);
    QPalette white = PnlMain->palette();
    white.setColor(QPalette::Window, Qt::white);
    PnlMain->setPalette(white);
    // The page box sits at the panel's origin, and both are always resized together to the same
    // size.
    PntBx = new TPageBox(this, PnlMain);
    ScrBxMain->setWidget(PnlMain);
    main->addWidget(ScrBxMain, 1);

    auto *zoomMenu = new QMenu(PntBx);
    zoomMenu->setObjectName(QStringLiteral("PopZoom"));
    item(zoomMenu, QStringLiteral("MnuZoomIn2"), QStringLiteral("放大两倍"),
         [](TFrmPrint *w) { w->TbZoonInClick(); });
    item(zoomMenu, QStringLiteral("MnuZoomOut2"), QStringLiteral("缩小一半"),
         [](TFrmPrint *w) { w->TbZoonOutClick(); });
    zoomMenu->addSeparator();
    const struct
    {
        const char *name;
        const char *caption;
        double zoom;
    } percents[] = {{"Mnu25", "25%大小", 0.25},  {"Mnu50", "50%大小", 0.5},
                    {"Mnu75", "75%大小", 0.75},  {"Mnu100", "100%大小", 1},
                    {"Mnu150", "150%大小", 1.5}, {"Mnu200", "200%大小", 2}};
    // Each entry gives an absolute zoom factor for ZoomPercent, not a step from the current zoom.
    for (const auto &p : percents) {
        const double z = p.zoom;
        item(zoomMenu, QString::fromLatin1(p.name), QString::fromUtf8(p.caption),
             [z](TFrmPrint *w) { w->ZoomPercent(z); });
    }
    PntBx->menu = zoomMenu;
    // Code 11 shows the plus magnifier; any other code shows the minus.
    setZoomCursor(11);

    StbMain = new QWidget(this);
    StbMain->setObjectName(QStringLiteral("StbMain"));
    auto *bar = new QHBoxLayout(StbMain);
    bar->setContentsMargins(2, 2, 2, 2);
    // setStatus numbers these panels 1 to 3; panel 3 carries the progress text of long actions.
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(StbMain);
        m_panels[i]->setObjectName(QStringLiteral("StbPanel%1").arg(i + 1));
        m_panels[i]->setFixedWidth(200);
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        bar->addWidget(m_panels[i]);
    }
    m_panels[0]->setAlignment(Qt::AlignCenter);
    bar->addStretch();
    setStatus(3, QStringLiteral("就绪"));
    main->addWidget(StbMain);
}

bool TFrmPrint::guarded(const std::function<void()> &work)
{
    // Only std::exception is caught. Panel 3 is reset because a failing action may have left a
    // progress text there. The result tells whether the work finished.
    try {
        work();
        return true;
    } catch (const std::exception &e) {
        setStatus(3, QStringLiteral("就绪"));
        Messages::showError(errorText(e), this);
        return false;
    }
}

void TFrmPrint::setStatus(int panel, const QString &text)
{
    // A panel number outside 1 to 3 is ignored, and so is a panel that is still null.
    if (panel >= 1 && panel <= 3 && m_panels[panel - 1])
        m_panels[panel - 1]->setText(text);
}

QString TFrmPrint::statusText(int panel) const
{
    return panel >= 1 && panel <= 3 ? m_panels[panel - 1]->text() : QString();
}

// ---- caller interface ----

void TFrmPrint::addLine(QVector<HeadRec> &list, bool Visible, const ReportFont &Font,
                        double TopSpace, double LrSpace, int Align, const QString &Text,
                        const QString &Remark)
{
    HeadRec line;
    line.Visible = Visible;
    // Every added line is OverPrint; Remark is kept only in the Full edition and is left empty
    // otherwise.
    line.OverPrint = true;
    line.Font = Font;
    line.TopSpace = TopSpace;
    line.LrSpace = LrSpace;
    line.Align = Align;
    line.Text = Text;
    if (m_edition == ReportEdition::Full)
        line.Remark = Remark;
    list << line;
}

void TFrmPrint::AddHead(bool Visible, const ReportFont &Font, double TopSpace, double LrSpace,
                        int Align, const QString &Text, const QString &Remark)
{
    addLine(m_layout.heads, Visible, Font, TopSpace, LrSpace, Align, Text, Remark);
}

void TFrmPrint::AddFoot(bool Visible, const ReportFont &Font, double TopSpace, double LrSpace,
                        int Align, const QString &Text, const QString &Remark)
{
    addLine(m_layout.feet, Visible, Font, TopSpace, LrSpace, Align, Text, Remark);
}

void TFrmPrint::SetDataSource(const ReportGrid &grid)
{
    // The grid is copied, and the engine points at the copy, which lives as long as the dialog, so
    // the caller's grid may go away afterwards.
    m_grid = grid;
    m_hasGrid = true;
    m_engine.setGrid(&m_grid);
}

void TFrmPrint::SetDataSource(const TKvStringGrid &grid)
{
    SetDataSource(ReportGrid::fromGrid(grid));
}

void TFrmPrint::SetDataSource(const QTableWidget &grid)
{
    // Row 0 of the report holds the captions: the header texts of the table.
    QVector<QStringList> rows;
    QStringList captions;
    for (int c = 0; c < grid.columnCount(); ++c) {
        const QTableWidgetItem *h = grid.horizontalHeaderItem(c);
        captions << (h ? h->text() : QString());
    }
    rows << captions;
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid.columnCount(); ++c) {
            const QTableWidgetItem *cell = grid.item(r, c);
            row << (cell ? cell->text() : QString());
        }
        rows << row;
    }
    ReportGrid copy(rows, 1);
    for (int c = 0; c < grid.columnCount(); ++c)
        copy.setShown(c, !grid.isColumnHidden(c) && grid.columnWidth(c) != 0);
    SetDataSource(copy);
}

void TFrmPrint::SetHeadSource(const ReportGrid &grid)
{
    // In other editions, head and foot sources are ignored without notice.
    if (m_edition != ReportEdition::Full)
        return;
    m_headSource = grid;
    m_engine.setHeadSource(&m_headSource);
}

void TFrmPrint::SetFootSource(const ReportGrid &grid)
{
    if (m_edition != ReportEdition::Full)
        return;
    m_footSource = grid;
    m_engine.setFootSource(&m_footSource);
}

void TFrmPrint::Initialize(int Mode)
{
    // In the Second edition Mode is ignored and 1 is used.
    m_mode = m_edition == ReportEdition::Second ? 1 : Mode;
    m_engine.setMode(m_mode);
    ScreenFit::fill(this); // the work area, title bar and all
    m_zoom = 1;
    m_layout.settings.LastShowTotal = LastShowTotal;
    if (m_hasGrid) {
        // The columns are built from the grid before any way is loaded; listWays then replaces
        // them with a saved way or refits the built-in layout.
        m_layout.makeColumns(m_grid.captions(), m_grid.shownColumns());
        m_engine.CalcPageCount();
    }
    fitPage();
    try {
        m_store.open();
        listWays();
    } catch (const LayoutFileError &e) {
        layoutFileUnusable(e);
    }
}

void TFrmPrint::layoutFileUnusable(const LayoutFileError &error)
{
    // The preview goes on with the built-in layout; the user may set the damaged file aside
    // and start a fresh one.
    CmbWay->clear();
    CmbWay->addItem(BuiltInWayName);
    CmbWay->setCurrentIndex(0);
    loadWay(0);
    // While this is false, LoadDefaultWay does nothing.
    m_wayFileUsable = false;
    if (Messages::messageBox(error.message() + QLatin1Char('\n') + LayoutFileAsideQuestion,
                             windowTitle(), Messages::MbYesNo, Messages::IconWarning,
                             this) != Messages::IdYes)
        return;
    QString aside;
    try {
        aside = m_store.setAside();
        m_store.open();
        m_wayFileUsable = true;
        listWays();
    } catch (const std::exception &e) {
        Messages::showError(errorText(e), this);
        return;
    }
    Messages::messageBox(LayoutFileAsideDone.arg(aside), windowTitle(), Messages::MbOk,
                         Messages::IconInformation, this);
}

void TFrmPrint::listWays()
{
    const WayList ways = m_store.list(ModuleName);
    CmbWay->clear();
    // loadWay is called directly because setCurrentIndex does not emit activated; only the user's
    // choice does.
    CmbWay->addItems(ways.names);
    CmbWay->setCurrentIndex(ways.defaultIndex);
    loadWay(ways.defaultIndex);
}

void TFrmPrint::LoadDefaultWay()
{
    if (!m_wayFileUsable)
        return;
    const QString name = m_store.defaultWayName(ModuleName);
    if (name.isEmpty())
        return;
    const int index = CmbWay->findText(name);
    if (index >= 0)
        selectWay(index);
}

QStringList TFrmPrint::wayNames() const
{
    QStringList names;
    for (int i = 0; i < CmbWay->count(); ++i)
        names << CmbWay->itemText(i);
    return names;
}

int TFrmPrint::wayIndex() const
{
    return CmbWay->currentIndex();
}

void TFrmPrint::selectWay(int index)
{
    CmbWay->setCurrentIndex(index);
    loadWay(index);
}

void TFrmPrint::loadWay(int index)
{
    // An index of 0, or -1 from an empty list, means the built-in layout.
    if (index <= 0) {
        m_layout.applyBuiltIn(m_grid.captions(), m_grid.shownColumns());
        if (m_edition == ReportEdition::Second)
            m_layout.settings.setSecondEditionValues();
        // Until the window opens the caller may still set the columns' widths: the opening
        // fits the layout then (fitBuiltIn), once.
        if (m_opened)
            fitToPaperNow();
        m_engine.CurPage = 1;
    } else {
        // The way is read by name from the store into m_layout; a store error propagates to
        // guarded or to Initialize.
        m_store.load(ModuleName, CmbWay->itemText(index), m_layout);
    }
    layoutChanged();
}

void TFrmPrint::CalcPageCount()
{
    m_engine.CalcPageCount();
}

void TFrmPrint::updatePageCount()
{
    // The count is recomputed only while the layout has no problem. CurPage is then clamped: page
    // 7 with 5 pages becomes 5, and with 0 pages it becomes 1.
    if (m_engine.layoutProblem().isEmpty())
        m_engine.CalcPageCount();
    m_engine.CurPage = qBound(1, m_engine.CurPage, qMax(1, m_engine.PageCount()));
}

void TFrmPrint::layoutChanged()
{
    updatePageCount();
    fitPage();
    PntBx->update();
}

void TFrmPrint::configApplied(bool paperChanged)
{
    updatePageCount();
    const QSizeF page = pageSizeAt(1);
    // On a paper change the view returns to the top and the page is fitted to the viewport height
    // minus 20 px. With a height of 620 and a 794x1123 page, the panel is 424x600 and the zoom
    // about 0.534, so the cursor is 11.
    if (paperChanged && !page.isEmpty()) {
        ScrBxMain->horizontalScrollBar()->setValue(0);
        ScrBxMain->verticalScrollBar()->setValue(0);
        const int h = ScrBxMain->viewport()->height() - 20;
        if (h > 0) {
            const QSize panel(qRound(h * page.width() / page.height()), h);
            PnlMain->resize(panel);
            PntBx->resize(panel);
            m_zoom = panel.width() / page.width();
            setZoomCursor(m_zoom >= 1 ? 12 : 11);
        }
    }
    PntBx->update();
}

void TFrmPrint::fitToPaperNow()
{
    if (!m_hasGrid)
        return;
    fitToPaper(m_layout, m_grid, m_edition);
    // m_builtInFits counts how often the built-in layout has been fitted to the paper.
    ++m_builtInFits;
}

void TFrmPrint::fitBuiltIn()
{
    // The caller may have set the columns' widths after Initialize: the built-in layout is
    // fitted to the paper with them. A saved layout prints as it was made.
    m_opened = true;
    // Only the built-in way is fitted, and only when a grid exists.
    if (!m_hasGrid || CmbWay->currentIndex() > 0)
        return;
    fitToPaperNow();
    layoutChanged();
}

int TFrmPrint::ShowModal()
{
    fitBuiltIn();
    return Modal::exec(*this);
}

void TFrmPrint::OnlyPrint()
{
    fitBuiltIn();
    TFrmOnlyPrint dialog(this, this);
    Modal::exec(dialog);
}

bool TFrmPrint::printReport(const PrintJob &job)
{
    // A layout problem stops printing with a ReportError, which guarded shows.
    if (const QString problem = m_engine.layoutProblem(); !problem.isEmpty())
        throw ReportError(problem);
    m_engine.CalcPageCount();
    int first = 1, last = m_engine.PageCount();
    // From and To both 0 mean all pages. Otherwise From below 1 becomes 1 and To is capped at the
    // page count: with 10 pages, 3..20 prints 3..10.
    if (job.FromPage != 0 || job.ToPage != 0) {
        first = job.FromPage > 0 ? job.FromPage : 1;
        last = qMin(m_engine.PageCount(), job.ToPage);
    }
    // Qt would print one blank page for an empty range: no job then.
    bool any = false;
    for (int i = first; i <= last && !any; ++i)
        any = job.Kind == 0 || (job.Kind == 1) == (i % 2 == 1);
    if (!any)
        return false;

    ReportLayout printed = m_layout;
    printed.settings.LineWidth += 2;
    PageEngine engine(printed, m_edition);
    if (m_hasGrid)
        engine.setGrid(&m_grid);
    if (m_edition == ReportEdition::Full) {
        if (m_headSource.rowCount() > 0)
            engine.setHeadSource(&m_headSource);
        if (m_footSource.rowCount() > 0)
            engine.setFootSource(&m_footSource);
    }
    engine.setMode(m_mode);
    // The print engine starts from the preview's current page and zoom.
    engine.CurPage = m_engine.CurPage;
    engine.PreviewZoom = m_zoom;
    engine.BeginPrint(job);
    return true;
}

// ---- preview ----

void TFrmPrint::paintPage(QPainter &painter)
{
    // The engine gets the current zoom before each paint, since ZoomAt and ZoomShow change m_zoom
    // between paints.
    m_engine.PreviewZoom = m_zoom;
    if (!m_engine.layoutProblem().isEmpty()) {
        setStatus(1, m_engine.layoutProblem());
        return;
    }
    m_engine.Report(painter, m_zoom);
}

QSizeF TFrmPrint::pageSizeAt(double zoom) const
{
    // The page size in page-box pixels at the given zoom, from the box's logical DPI.
    return m_engine.pageSize(PntBx->logicalDpiX(), PntBx->logicalDpiY(), zoom);
}

QSize TFrmPrint::pageSize() const
{
    return PnlMain->size();
}

void TFrmPrint::fitPage()
{
    // The dialog's layout is activated first, so the viewport has its current size.
    if (layout())
        layout()->activate();
    const QSize view = ScrBxMain->viewport()->size();
    const double W = view.width(), H = view.height();
    const QSizeF page = pageSizeAt(1);
    // Nothing is done without a page size or when the view is too small for the 20 px margin.
    if (page.isEmpty() || W <= 20 || H <= 20)
        return;
    QSize panel;
    // A page wider than the view in proportion fits the width, otherwise the height. With a
    // 1000x600 view and a 794x1123 page, the height fits: the panel is 410x580 and the zoom about
    // 0.516.
    if (page.width() / page.height() > W / H) {
        const int w = int(W - 20);
        panel = QSize(w, qRound(w * page.height() / page.width()));
    } else {
        const int h = int(H - 20);
        panel = QSize(qRound(h * page.width() / page.height()), h);
    }
    PnlMain->resize(panel);
    PntBx->resize(panel);
    m_zoom = panel.width() / page.width();
    ScrBxMain->horizontalScrollBar()->setValue(0);
    ScrBxMain->verticalScrollBar()->setValue(0);
    setZoomCursor(m_zoom >= 1 ? 12 : 11);
}

void TFrmPrint::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The scroll box has its size only once the window is shown.
    if (!m_fitted) {
        // Fitting happens only on the first show, so a later show keeps the user's zoom.
        m_fitted = true;
        fitPage();
    }
}

void TFrmPrint::setZoomCursor(int cursor)
{
    m_cursor = cursor;
    // m_cursor keeps the code; 11 draws the plus magnifier, and any other code the minus.
    PntBx->setCursor(zoomCursor(cursor == 11));
}

void TFrmPrint::ZoomAt(int x, int y, double newZoom)
{
    const QSizeF page = pageSizeAt(newZoom);
    // The clicked point in the old panel is scaled by ratio and centred in the view. Going from
    // zoom 0.5 to 1, x = 300 moves to 600, and with a view 800 wide the scroll is 200; a panel
    // narrower than the view stays at 0.
    const double ratio = newZoom / m_zoom;
    m_zoom = newZoom;
    const QSize panel(qRound(page.width()), qRound(page.height()));
    PnlMain->resize(panel);
    PntBx->resize(panel);
    PntBx->update();
    const QSize view = ScrBxMain->viewport()->size();
    ScrBxMain->horizontalScrollBar()->setValue(
        panel.width() < view.width() ? 0 : qRound(x * ratio - view.width() / 2.0));
    ScrBxMain->verticalScrollBar()->setValue(
        panel.height() < view.height() ? 0 : qRound(y * ratio - view.height() / 2.0));
    setZoomCursor(m_zoom >= 1 ? 12 : 11);
}

void TFrmPrint::ZoomShow(double newZoom)
{
    // The zoom is applied at the top-left corner, with no point kept in view.
    m_zoom = newZoom;
    const QSizeF page = pageSizeAt(newZoom);
    const QSize panel(qRound(page.width()), qRound(page.height()));
    PnlMain->resize(panel);
    PntBx->resize(panel);
    PntBx->update();
    ScrBxMain->horizontalScrollBar()->setValue(0);
    ScrBxMain->verticalScrollBar()->setValue(0);
    setZoomCursor(m_zoom >= 1 ? 12 : 11);
}

void TFrmPrint::TbZoonInClick()
{
    if (m_edition == ReportEdition::Full)
        return ZoomAt(0, 0, m_zoom >= 1 ? m_zoom / 2 : m_zoom * 2);
    // In the Second edition the zoom doubles only up to 1, so 2 is the most; above that, only the
    // cursor changes.
    if (m_zoom <= 1)
        ZoomShow(m_zoom * 2);
    else
        setZoomCursor(12);
}

void TFrmPrint::TbZoonOutClick()
{
    if (m_edition == ReportEdition::Full)
        return ZoomAt(0, 0, m_zoom >= 1 ? m_zoom / 2 : m_zoom * 2);
    // The zoom halves only from 1 or more, so 0.5 is the least reached by halving; below that,
    // only the cursor changes.
    if (m_zoom >= 1)
        ZoomShow(m_zoom / 2);
    else
        setZoomCursor(11);
}

void TFrmPrint::ZoomPercent(double zoom)
{
    if (m_edition == ReportEdition::Full)
        ZoomAt(0, 0, zoom);
    else
        ZoomShow(zoom);
}

void TFrmPrint::PageClicked(int x, int y)
{
    // A click toggles the zoom: 1 or more halves it and less than 1 doubles it, so 0.516 becomes
    // 1.032 and back again.
    const double newZoom = m_zoom >= 1 ? m_zoom / 2 : m_zoom * 2;
    if (m_edition == ReportEdition::Full)
        ZoomAt(x, y, newZoom);
    else
        ZoomShow(newZoom);
}

void TFrmPrint::TbFirstClick()
{
    m_engine.CurPage = 1;
    PntBx->update();
}

void TFrmPrint::TbPreviousClick()
{
    if (m_engine.CurPage > 1)
        --m_engine.CurPage;
    PntBx->update();
}

void TFrmPrint::TbNextClick()
{
    // CurPage never passes PageCount; TbLastClick still goes to page 1 when the count is 0.
    if (m_engine.CurPage < m_engine.PageCount())
        ++m_engine.CurPage;
    PntBx->update();
}

void TFrmPrint::TbLastClick()
{
    m_engine.CurPage = qMax(1, m_engine.PageCount());
    PntBx->update();
}

void TFrmPrint::TbPrintClick()
{
    TFrmBeginPrint dialog(this, this);
    Modal::exec(dialog);
    PntBx->update();
}

// ---- layouts ----

void TFrmPrint::TbSaveClick()
{
    TFrmPrintSaveWay dialog(this);
    // The built-in entry at index 0 is never offered as a name to save under.
    const QStringList names = wayNames().mid(1);
    dialog.CmbWay->addItems(names);
    dialog.CmbWay->setEditText(CmbWay->currentText());
    if (Modal::exec(dialog) != QDialog::Accepted)
        return;
    const QString name = dialog.CmbWay->currentText();
    // A refused name is explained in a message box and nothing is saved.
    if (const QString refusal = PrintWayStore::checkWayName(name); !refusal.isEmpty()) {
        Messages::messageBox(refusal, windowTitle(), Messages::MbOk, Messages::IconInformation,
                             this);
        return;
    }
    m_store.save(ModuleName, name, m_layout);
    // A new name is appended to the list; an existing one is selected without being reloaded,
    // since m_layout already holds what was just saved.
    int index = CmbWay->findText(name);
    if (index < 0) {
        CmbWay->addItem(name);
        index = CmbWay->count() - 1;
    }
    CmbWay->setCurrentIndex(index);
}

void TFrmPrint::TbDeleteClick()
{
    const int index = CmbWay->currentIndex();
    // The built-in layout cannot be deleted.
    if (index <= 0)
        return;
    const QString name = CmbWay->itemText(index);
    if (Messages::messageBox(QStringLiteral("是否删除方案【") + name + QStringLiteral("】?"),
                             windowTitle(), Messages::MbYesNo, Messages::IconQuestion,
                             this) != Messages::IdYes)
        return;
    m_store.remove(ModuleName, name);
    CmbWay->removeItem(index);
    // After deletion the preview falls back to the built-in layout.
    selectWay(0);
}

void TFrmPrint::MnuOutputClick()
{
    const QString target = FileDialogs::getSaveFileName(QStringLiteral("打印方案文件格式 (*.db)"),
                                                        QStringLiteral("db"), this);
    if (target.isEmpty())
        return;
    TFrmOutWaySelect choice(this);
    // Every saved way starts checked; the user unchecks those to leave out.
    for (const QString &name : wayNames().mid(1)) {
        auto *entry = new QListWidgetItem(name, choice.LstWay);
        entry->setCheckState(Qt::Checked);
    }
    Modal::exec(choice);
    if (!choice.OK)
        return;
    setStatus(3, QStringLiteral("正在导出打印方案......"));
    m_store.exportTo(target, ModuleName, choice.checkedWays());
    setStatus(3, QStringLiteral("就绪"));
    Messages::messageBox(QStringLiteral("方案导出成功！"), windowTitle(), Messages::MbOk,
                         Messages::IconInformation, this);
}

void TFrmPrint::MnuInputClick()
{
    const QString source =
        FileDialogs::getOpenFileName(QStringLiteral("打印方案文件格式 (*.db)"), this);
    // A file that isWayFileName rejects is ignored without a message.
    if (source.isEmpty() || !PrintWayStore::isWayFileName(source))
        return;
    setStatus(3, QStringLiteral("正在导入打印方案......"));
    try {
        m_store.importFrom(source, ModuleName);
    } catch (const std::exception &) {
        setStatus(3, QStringLiteral("就绪"));
        Messages::messageBox(QStringLiteral("方案导入失败！"), windowTitle(), Messages::MbOk,
                             Messages::IconError, this);
        return;
    }
    const WayList ways = m_store.list(ModuleName);
    CmbWay->clear();
    CmbWay->addItems(ways.names);
    // After an import the list is refilled and the built-in layout is selected.
    selectWay(0);
    setStatus(3, QStringLiteral("就绪"));
    Messages::messageBox(QStringLiteral("方案导入成功！"), windowTitle(), Messages::MbOk,
                         Messages::IconInformation, this);
}

// ---- exports ----

QStringList TFrmPrint::htmlLines() const
{
    QStringList lines;
    // The character set is named, so that a browser reading GBK by default shows the words.
    lines << QStringLiteral("<html>")
          << QStringLiteral("<head> <meta charset=\"utf-8\"> <title> 导出报表 </title> </head>")
          << QStringLiteral("<body>");
    for (const HeadRec &head : m_layout.heads)
        lines << QStringLiteral("<p align=\"center\">") + escapeHtml(head.Text) +
                     QStringLiteral("</p>");
    lines << QStringLiteral("<TABLE BORDER=\"1\" BGCOLOR=WHITE BORDERCOLOR=Black WIDTH=\"100%\" "
                            "cellspacing=\"0\" cellpadding=\"0\">");
    for (int r = 0; r < m_grid.rowCount(); ++r) {
        lines << QStringLiteral("<tr>");
        for (int c = 0; c < m_grid.colCount(); ++c) {
            // Columns with a width of 0 or less, or without a layout column, are left out. Row 0
            // becomes the header cells and every later row data cells; empty cells get &nbsp;.
            if (c >= m_layout.cols.size() || !(m_layout.cols[c].Width > 0))
                continue;
            const QString cell = m_grid.cell(c, r);
            const QString text = cell.isEmpty() ? QStringLiteral("&nbsp;") : escapeHtml(cell);
            lines << (r == 0 ? QStringLiteral("<th>") + text + QStringLiteral(" </th>")
                             : QStringLiteral("<td>") + text + QStringLiteral(" </td>"));
        }
        lines << QStringLiteral("</tr>");
    }
    lines << QStringLiteral("</table>");
    for (const HeadRec &foot : m_layout.feet)
        lines << QStringLiteral("<p align=\"center\">") + escapeHtml(foot.Text) +
                     QStringLiteral("</p>");
    lines << QStringLiteral("</body>") << QStringLiteral("</html>");
    return lines;
}

void TFrmPrint::MnuHtmlClick()
{
    const QString file = FileDialogs::getSaveFileName(QStringLiteral("HTML文件格式 (*.htm)"),
                                                      QStringLiteral("htm"), this);
    if (file.isEmpty())
        return;
    setStatus(3, QStringLiteral("正在进行HTML文件格式转换......"));
    const bool done = exportHtml(file);
    setStatus(3, QStringLiteral("就绪"));
    if (done)
        Messages::messageBox(QStringLiteral("转换成HTML格式成功！"), windowTitle(), Messages::MbOk,
                             Messages::IconInformation, this);
}

bool TFrmPrint::exportHtml(const QString &file)
{
    const bool existed = QFileInfo::exists(file);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves the old file as it was.
    QSaveFile out(file);
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (ok) {
        const QByteArray text = (htmlLines().join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
        // A short write counts as a failure.
        ok = out.write(text) == text.size();
    }
    if (ok && out.commit())
        return true;
    out.cancelWriting();
    // Overwriting an existing file fails with a fixed message; a new file shows the system's error
    // text.
    if (existed)
        Messages::messageBox(QStringLiteral("覆盖文件失败！"), windowTitle(), Messages::MbOk,
                             Messages::IconError, this);
    else
        Messages::showError(out.errorString(), this);
    return false;
}

void TFrmPrint::MnuExcelClick()
{
    // The same kind of name the PDF printer proposes, with the workbook's suffix.
    const QFileInfo pdf(PageEngine::proposedPdfFile());
    const QString file = FileDialogs::getSaveFileName(
        QStringLiteral("Microsoft Excel文件格式 (*.xlsx)"), QStringLiteral("xlsx"), this,
        pdf.path() + QLatin1Char('/') + pdf.completeBaseName() + QStringLiteral(".xlsx"));
    if (file.isEmpty())
        return;
    // Pending events, such as repaints after the file dialog, run before the export holds the
    // thread.
    QCoreApplication::processEvents();
    setStatus(3, QStringLiteral("正在进行Microsoft Excel文件格式转换......"));
    const bool done = exportExcel(file);
    setStatus(3, QStringLiteral("就绪"));
    if (done)
        Messages::messageBox(QStringLiteral("转换成Microsoft Excel格式成功！"),
                             QStringLiteral("数据导出"), Messages::MbOk, Messages::IconInformation,
                             this);
}

bool TFrmPrint::exportExcel(const QString &file)
{
    // Written beside the target under a temporary name, then renamed over it, so a failed
    // export leaves any earlier file as it was.
    QTemporaryFile temp(QFileInfo(file).absolutePath() + QStringLiteral("/.xlsx-XXXXXX"));
    if (!temp.open()) {
        Messages::showError(temp.errorString(), this);
        return false;
    }
    const QString tempName = temp.fileName();
    // The file is closed so that libxlsxwriter can write to the same path itself.
    temp.close();
    const QByteArray tempPath = QFile::encodeName(tempName);

    lxw_workbook *book = workbook_new(tempPath.constData());
    if (!book) {
        Messages::showError(QStringLiteral("无法创建文件：") + file, this);
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    QHash<QString, lxw_format *> formats;
    // A font's format; with decimals >= 0 a number format of that many decimals too.
    auto format = [&](const ReportFont &font, int decimals = -1) {
        // Formats are cached per font and decimals pair, so each pair adds one workbook format.
        const QString key = FontToStr(font) + QString::number(decimals);
        if (lxw_format *f = formats.value(key))
            return f;
        lxw_format *f = workbook_add_format(book);
        if (decimals >= 0) {
            // With 2 decimals the pattern is "0.00"; with 0 it is "0".
            const QByteArray pattern =
                decimals == 0 ? QByteArray("0") : "0." + QByteArray(decimals, '0');
            format_set_num_format(f, pattern.constData());
        }
        const QByteArray name = font.Name.toUtf8();
        format_set_font_name(f, name.constData());
        // A font size of 0 or less becomes 10.
        format_set_font_size(f, font.Size > 0 ? font.Size : 10);
        format_set_font_color(f, excelColor(font));
        if (font.Bold)
            format_set_bold(f);
        if (font.Italic)
            format_set_italic(f);
        if (font.Underline)
            format_set_underline(f, LXW_UNDERLINE_SINGLE);
        if (font.StrikeOut)
            format_set_font_strikeout(f);
        formats.insert(key, f);
        return f;
    };

    int shownCount = 0;
    for (const TableColRec &col : m_layout.cols)
        if (col.Width > 0)
            ++shownCount;
    // Head and foot lines are merged across columns 0 to lastCol: with 4 shown columns that is
    // 0..3, and with one shown column a plain cell is written.
    const lxw_col_t lastCol = lxw_col_t(qMax(0, shownCount - 1));
    // At least one entry, so an empty grid still has a vector.
    QVector<int> widths(qMax(1, m_grid.colCount()), 0);

    lxw_row_t row = 0;
    auto writeLines = [&](const QVector<HeadRec> &lines) {
        for (const HeadRec &line : lines) {
            if (!line.Visible)
                continue;
            const QByteArray text = line.Text.toUtf8();
            if (lastCol > 0)
                worksheet_merge_range(sheet, row, 0, row, lastCol, text.constData(),
                                      format(line.Font));
            else
                worksheet_write_string(sheet, row, 0, text.constData(), format(line.Font));
            ++row;
        }
    };
    writeLines(m_layout.heads);
    // The decimals a column shows: the most any of its number cells below the header has.
    QVector<int> decimals(qMax(1, m_grid.colCount()), 0);
    // Only rows below the fixed rows are scanned: a column holding "1.5", "2.25" and "3" gets 2
    // decimals and shows them all as "0.00".
    for (int r = m_grid.fixedRows(); r < m_grid.rowCount(); ++r)
        for (int c = 0; c < m_grid.colCount(); ++c)
            if (const QString cell = m_grid.cell(c, r); isPlainNumber(cell))
                decimals[c] = qMax(decimals[c], decimalsIn(cell));
    for (int r = 0; r < m_grid.rowCount(); ++r) {
        const bool header = r < m_grid.fixedRows();
        // Fixed rows use HeadFont and every other row FootFont.
        const ReportFont &font = header ? m_layout.settings.HeadFont : m_layout.settings.FootFont;
        for (int c = 0; c < m_grid.colCount(); ++c) {
            if (c >= m_layout.cols.size() || !(m_layout.cols[c].Width > 0))
                continue;
            const QString cell = m_grid.cell(c, r);
            // Numbers go in as numbers, so that Excel sums them; everything else as text: a
            // code "0012" stays "0012", a text "=..." is no formula.
            if (!header && isPlainNumber(cell)) {
                worksheet_write_number(sheet, row, lxw_col_t(c), parseNumber(cell),
                                       format(font, decimals[c]));
            } else {
                const QByteArray text = cell.toUtf8();
                worksheet_write_string(sheet, row, lxw_col_t(c), text.constData(), format(font));
            }
            // The width comes from Gbk::byteLength of the cell's text.
            widths[c] = qMax(widths[c], Gbk::byteLength(cell));
        }
        ++row;
    }
    writeLines(m_layout.feet);
    for (int c = 0; c < m_grid.colCount(); ++c)
        if (c < m_layout.cols.size() && m_layout.cols[c].Width > 0)
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), qMax(widths[c], 4) + 2,
                                 nullptr);

    // workbook_close writes the file; on an error the temporary file is removed.
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR) {
        QFile::remove(tempName);
        Messages::showError(QString::fromUtf8(lxw_strerror(error)), this);
        return false;
    }
    const bool existed = QFileInfo::exists(file);
    // std::rename replaces the target; if it fails, the temporary file is removed and the earlier
    // file stays.
    if (std::rename(tempPath.constData(), QFile::encodeName(file).constData()) != 0) {
        QFile::remove(tempName);
        if (existed)
            Messages::messageBox(QStringLiteral("覆盖文件失败！"), windowTitle(), Messages::MbOk,
                                 Messages::IconError, this);
        else
            Messages::showError(QStringLiteral("无法写入文件：") + file, this);
        return false;
    }
    // QTemporaryFile creates its file readable only by its owner, so after the rename the
    // permissions are widened to owner read-write and read for group and others.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                    QFile::ReadOther);
    return true;
}
