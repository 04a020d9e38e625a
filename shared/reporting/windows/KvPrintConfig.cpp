/*
 * Print-settings dialog for a report window. FormShow copies the window's layout into working
 * vectors and widgets. Seven tabs then edit those copies: the list tabs (head, foot, lines, texts)
 * write each change straight into the entry named by their index box. Apply builds a new layout
 * from a fresh copy of the window's layout and the edited values, then validates it with a
 * PageEngine probe. Only when the probe passes is the layout assigned back and the window
 * notified. m_kept keeps exact real values behind boxes that can only hold whole numbers, until
 * the user edits those boxes, and an event filter moves focus around groups of edits with Enter
 * and the arrow keys.
 */
#include "KvPrintConfig.h"

#include "KvStringGrid.h"
#include "Messages.h"
#include "Modal.h"
#include "NumberBox.h"
#include "NumberFormat.h"
#include "PageEngine.h"
#include "Print.h"
#include "PrintDialogs.h"
#include "Printers.h"
#include "ScreenFit.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>

// A sample line drawn in a pen width and colour code (the table's grid lines, a free line).
class TLineSample : public QWidget
{
public:
    explicit TLineSample(QWidget *parent) : QWidget(parent) { setMinimumSize(80, 24); }
    int LineColor = 0;
    int LineWidth = 1;
    // Stores the colour code and width, then schedules a repaint so the sample shows them.
    void set(int color, int width)
    {
        LineColor = color;
        LineWidth = width;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The colour code is turned into a QColor by colorFromCode. The line runs across the
        // vertical middle with a 4-pixel inset at each end.
        p.setPen(QPen(colorFromCode(LineColor), LineWidth));
        p.drawLine(4, height() / 2, width() - 4, height() / 2);
    }
};

namespace {

// A sheet of paper with lines of text, upright or turned, beside the orientation choice.
class TOrientationPicture : public QWidget
{
public:
    TOrientationPicture(bool landscape, QWidget *parent) : QWidget(parent), m_landscape(landscape)
    {
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The landscape sheet is 35×25 pixels and the portrait sheet 25×35, both inside the fixed
        // 40×40 widget.
        const QRect sheet = m_landscape ? QRect(2, 8, 35, 25) : QRect(8, 2, 25, 35);
        p.fillRect(sheet, Qt::white);
        p.setPen(Qt::black);
        p.drawRect(sheet);
        // Text lines are drawn every 4 pixels, starting 5 below the top and stopping 3 above the
        // bottom. For the portrait sheet (top 2, bottom 36) this gives lines at y = 7, 11, … 31:
        // seven lines.
        for (int y = sheet.top() + 5; y < sheet.bottom() - 3; y += 4)
            p.drawLine(sheet.left() + 4, y, sheet.right() - 4, y);
    }

private:
    bool m_landscape;
};

QFont dialogFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    return font;
}

// A real value as the boxes show it: rounded to one decimal, without a trailing ".0".
QString oneDecimal(double value)
{
    // For example, 12.0 becomes "12" after the chop, while 12.34 stays "12.3".
    QString text = formatNumber(value, 1);
    if (text.endsWith(QStringLiteral(".0")))
        text.chop(2);
    // A text of "-0" left over from the chop is shown as "0".
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text;
}

int wholeNumber(double value)
{
    // Clamping to ±1e9 keeps the rounded value within int range. lround rounds halves away from
    // zero, so 2.5 becomes 3 and -2.5 becomes -3.
    return int(std::lround(qBound(-1e9, value, 1e9)));
}

// The alignment box's items stand for the codes 0 (left), 2 (centre) and 1 (right).
const QStringList AlignItems = {QStringLiteral("0 - 左对齐"), QStringLiteral("1 - 居中"),
                                QStringLiteral("2 - 右对齐")};
// Combo item 1 maps to AlignCenter and item 2 to AlignRight; any other item maps to left.
// itemOfAlign is the inverse, and it shows any unknown code as the left item.
int alignOfItem(int item)
{
    return item == 1 ? AlignCenter : item == 2 ? AlignRight : AlignLeft;
}
int itemOfAlign(int align)
{
    return align == AlignCenter ? 1 : align == AlignRight ? 2 : 0;
}
// Only horizontal alignment is produced. Any code other than centre or right aligns left.
Qt::Alignment qtAlign(int align)
{
    return align == AlignCenter  ? Qt::AlignHCenter
           : align == AlignRight ? Qt::AlignRight
                                 : Qt::AlignLeft;
}

// The column grid's texts.
const QString LeftText = QStringLiteral("左对齐");
const QString CenterText = QStringLiteral("居中");
const QString RightText = QStringLiteral("右对齐");
const QString MergeRightText = QStringLiteral("向右合并");
const QString MergeDownText = QStringLiteral("向下合并");
const QString YesText = QStringLiteral("是");
const QString NoText = QStringLiteral("否");
// Column indexes of GridCol, in the same order as the captions set in buildColumnTab. ColNo and
// ColCaption are the two fixed columns.
enum GridColumn
{
    ColNo,
    ColCaption,
    ColWidth,
    ColAlignCol,
    ColCapAlign,
    ColMerge,
    ColPageSum,
    ColPrecision
};

QString alignText(int align)
{
    return align == AlignCenter ? CenterText : align == AlignRight ? RightText : LeftText;
}
// Any text other than the right or centre text reads as left, including an empty cell.
int alignFromText(const QString &text)
{
    return text == RightText ? AlignRight : text == CenterText ? AlignCenter : AlignLeft;
}
// Surrounding spaces are ignored, and text that is not an integer reads as 0.
int cellNumber(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

QFont dialogFontOf(const ReportFont &font)
{
    QFont f(font.Name);
    // The point size is kept at 1 or more, because QFont ignores a size of zero or less.
    f.setPointSize(qMax(1, font.Size));
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    f.setStrikeOut(font.StrikeOut);
    return f;
}

// The chosen font keeps the colour it had: the font dialog has no colour.
ReportFont reportFontOf(const QFont &f, int color)
{
    ReportFont font;
    font.Name = f.family();
    // QFont::pointSize() returns -1 for a font sized in pixels, so 10 points is used then.
    font.Size = f.pointSize() > 0 ? f.pointSize() : 10;
    font.Color = color;
    font.Bold = f.bold();
    font.Italic = f.italic();
    font.Underline = f.underline();
    font.StrikeOut = f.strikeOut();
    return font;
}

void styleSample(QWidget *sample, const ReportFont &font)
{
    sample->setFont(dialogFontOf(font));
    QPalette palette = sample->palette();
    // Both roles are set so the colour shows in text edits, which use Text, and in labels, which
    // use WindowText.
    palette.setColor(QPalette::Text, font.color());
    palette.setColor(QPalette::WindowText, font.color());
    sample->setPalette(palette);
}

void showSample(QTextEdit *sample, const ReportFont &font, int align, const QString &text)
{
    styleSample(sample, font);
    sample->setPlainText(text);
    // Selecting everything makes setAlignment apply to every paragraph of the sample, not just the
    // one under the cursor. The selection is cleared afterwards so the sample is not shown
    // highlighted.
    sample->selectAll();
    sample->setAlignment(qtAlign(align));
    QTextCursor cursor = sample->textCursor();
    cursor.clearSelection();
    sample->setTextCursor(cursor);
}

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QCheckBox *checkBox(const QString &text, const char *name, QWidget *parent)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

const QString Mm = QStringLiteral("毫米");

// One row of a settings grid: a caption or a check box, the box, and its unit after it.
void addRow(QGridLayout *grid, int row, QWidget *first, QWidget *box, const QString &unit = {})
{
    grid->addWidget(first, row, 0);
    grid->addWidget(box, row, 1);
    if (!unit.isEmpty())
        grid->addWidget(new QLabel(unit, box->parentWidget()), row, 2);
}

} // namespace

// m_second is true only for the second report edition; several controls are then never created,
// and every later use checks m_second first. The dialog owns m_printer and deletes it in the
// destructor.
TFrmKvPrintConfig::TFrmKvPrintConfig(TFrmPrint *report, QWidget *parent)
    : QDialog(parent), ReportWindow(report), m_second(report->edition() == ReportEdition::Second),
      m_printer(new THPrinter)
{
    setObjectName(QStringLiteral("FrmKvPrintConfig"));
    setWindowTitle(QStringLiteral("打印参数设置"));
    setFont(dialogFont());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto *main = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PgCtrlMain"));
    // The tabs must be built before the paper list is filled and before FormShow runs, because
    // both use widgets created here. The head and foot tabs keep pointers to the member vectors
    // heads and feet, which stay valid because FormShow only assigns new contents to them.
    m_tabs->addTab(buildPageTab(), QStringLiteral("页面"));
    m_tabs->addTab(buildHeadTab(m_head, &heads, QStringLiteral("Head"), false),
                   QStringLiteral("标题"));
    m_tabs->addTab(buildHeadTab(m_foot, &feet, QStringLiteral("Foot"), true),
                   QStringLiteral("页尾"));
    m_tabs->addTab(buildTableTab(), QStringLiteral("表格"));
    m_tabs->addTab(buildColumnTab(), QStringLiteral("列属性"));
    m_tabs->addTab(buildLineTab(), QStringLiteral("线条"));
    m_tabs->addTab(buildTextTab(), QStringLiteral("文字"));
    main->addWidget(m_tabs);

    auto *bottom = new QHBoxLayout;
    ChkDefaultWay = checkBox(QStringLiteral("默认方案"), "ChkDefaultWay", this);
    ChkOverPrint = checkBox(QStringLiteral("套打"), "ChkOverPrint", this);
    BtnOk = button(QStringLiteral("确定"), "BtnOk", this);
    BtnCancal = button(QStringLiteral("取消"), "BtnCancal", this);
    BtnApply = button(QStringLiteral("应用"), "BtnApply", this);
    bottom->addWidget(ChkDefaultWay);
    bottom->addWidget(ChkOverPrint);
    bottom->addStretch(1);
    bottom->addWidget(BtnOk);
    bottom->addWidget(BtnCancal);
    bottom->addWidget(BtnApply);
    main->addLayout(bottom);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmKvPrintConfig::BtnOkClick);
    connect(BtnCancal, &QPushButton::clicked, this, &QDialog::reject);
    // The bool result of BtnApplyClick is dropped here. After a refused apply the dialog just
    // stays open with its edits.
    connect(BtnApply, &QPushButton::clicked, this, [this] { BtnApplyClick(); });

    // The paper box: the current printer's forms, the user-defined paper chosen.
    if (m_printer->Printers().isEmpty()) {
        CmbPaperName->addItem(UserPaperName);
    } else {
        m_printer->PrinterIndex();
        for (const TPaperFormItem &form : m_printer->PaperForms())
            CmbPaperName->addItem(form.Name);
    }
    // findText gives -1 when no item matches, which leaves the box with no selection. FormShow may
    // then pick the form whose size matches the loaded paper.
    CmbPaperName->setCurrentIndex(CmbPaperName->findText(UserPaperName));
    // activated fires only on user choice, so filling or selecting items in code never overwrites
    // the size boxes.
    connect(CmbPaperName, &QComboBox::activated, this, &TFrmKvPrintConfig::CmbPaperNameChange);

    FormShow();
}

TFrmKvPrintConfig::~TFrmKvPrintConfig()
{
    delete m_printer;
}

// Any user edit drops the box's kept exact value, so real() returns the typed whole number from
// then on.
NumberBox *TFrmKvPrintConfig::numberBox(const QString &name, int minimum, int maximum,
                                        QWidget *parent)
{
    auto *box = new NumberBox(name, minimum, maximum, minimum, parent);
    connect(box, &NumberBox::edited, this, [this, box] { m_kept.remove(box); });
    return box;
}

// The box holds the rounded integer, but its text shows one decimal. For example, 12.34 gives
// value 12 and text "12.3"; with keep, 12.34 is also remembered for real().
void TFrmKvPrintConfig::showReal(NumberBox *box, double value, bool keep)
{
    box->setValue(wholeNumber(value));
    box->edit()->setText(oneDecimal(value));
    if (keep)
        m_kept.insert(box, value);
}

double TFrmKvPrintConfig::real(NumberBox *box) const
{
    // Returns the kept exact value while the box is unedited since showReal, otherwise the box's
    // integer.
    return m_kept.value(box, double(box->value()));
}

void TFrmKvPrintConfig::ring(const QVector<QWidget *> &edits)
{
    for (QWidget *edit : edits) {
        // Each member maps to the whole group, so the event filter can find its neighbours from
        // any one of them.
        m_rings.insert(edit, edits);
        edit->installEventFilter(this);
    }
}

bool TFrmKvPrintConfig::eventFilter(QObject *watched, QEvent *event)
{
    // ShortcutOverride is handled as well as KeyPress: accepting it stops the key from being taken
    // as a shortcut. The focus move itself happens only on KeyPress, so one key press moves once.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (watched == m_widthBox) {
        // Up and Down carry the width box to the row above or below.
        if (m_second || (key != Qt::Key_Up && key != Qt::Key_Down))
            return false;
        const int row = GridCol->Row();
        const int target = key == Qt::Key_Up ? row - 1 : row + 1;
        // The target must be a data row that has a column in the layout. For example, with 5
        // columns, Down on row 5 goes nowhere, while Down on row 3 moves the box to row 4 and
        // shows that row's width.
        if (target < 1 || target >= GridCol->RowCount() || target > ReportWindow->cols().size())
            return false;
        if (event->type() == QEvent::KeyPress) {
            GridCol->setRow(target);
            placeWidthBox();
        }
        event->accept();
        return true;
    }
    const auto found = m_rings.constFind(watched);
    if (found == m_rings.constEnd())
        return QDialog::eventFilter(watched, event);
    // Enter, Return and Down move to the next edit and Up to the previous one, wrapping round. For
    // example, with four edits, Up on the first gives (0 + 3) % 4 = 3, the last edit.
    const bool forward = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down;
    // Keys other than these pass on to the edit untouched.
    if (!forward && key != Qt::Key_Up)
        return false;
    if (event->type() == QEvent::KeyPress) {
        const QVector<QWidget *> &edits = *found;
        const int at = int(edits.indexOf(static_cast<QWidget *>(watched)));
        const int n = int(edits.size());
        edits[(at + (forward ? 1 : n - 1)) % n]->setFocus();
    }
    event->accept();
    return true;
}

// ---- the controls every list tab repeats ----

namespace {

// The entry of `list` the index box names, if there is one.
template <class Rec> Rec *entryAt(QVector<Rec> &list, const NumberBox *index)
{
    const int k = index->value();
    // Returns null when the index is out of range. An empty list keeps its index box at 0, so
    // every handler that goes through this does nothing then.
    return k >= 0 && k < list.size() ? &list[k] : nullptr;
}

} // namespace

QHBoxLayout *TFrmKvPrintConfig::buildEntryRow(EntryTab &tab, QWidget *page, const QString &prefix,
                                              const QString &insertText, const QString &deleteText)
{
    // The index range starts as 0..0; insertEntry, deleteEntry and resetEntryTab widen or narrow
    // it to the list size.
    tab.index = numberBox(QStringLiteral("Edt") + prefix + QStringLiteral("Index"), 0, 0, page);
    tab.switched << tab.index;
    // Only the line and text tabs get insert and delete buttons. The insert button is left out of
    // switched so it stays usable on an empty list.
    if (!insertText.isEmpty()) {
        tab.insert = new QPushButton(insertText, page);
        tab.insert->setObjectName(QStringLiteral("BtnInsert") + prefix);
        tab.remove = new QPushButton(deleteText, page);
        tab.remove->setObjectName(QStringLiteral("BtnDelete") + prefix);
        tab.switched << tab.remove;
    }
    tab.visible = new QCheckBox(QStringLiteral("可见"), page);
    tab.visible->setObjectName(QStringLiteral("Chk") + prefix + QStringLiteral("Visible"));
    tab.overPrint = new QCheckBox(QStringLiteral("套打时打印"), page);
    tab.overPrint->setObjectName(QStringLiteral("Chk") + prefix + QStringLiteral("OverPrint"));
    tab.switched << tab.visible << tab.overPrint;
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("索引："), page));
    // Missing buttons are null and are skipped, so the head and foot rows hold only the index and
    // the two check boxes.
    for (QWidget *w : std::initializer_list<QWidget *>{tab.index, tab.insert, tab.remove,
                                                       tab.visible, tab.overPrint}) {
        if (w)
            row->addWidget(w);
    }
    return row;
}

template <class Rec>
QGroupBox *
TFrmKvPrintConfig::buildPosition(EntryTab &tab, QVector<Rec> &list, QWidget *page,
                                 const std::array<std::pair<const char *, double Rec::*>, 4> &boxes,
                                 const QString &first, const QString &second, bool millimetre)
{
    auto *position = new QGroupBox(QStringLiteral("位置"), page);
    auto *grid = new QGridLayout(position);
    for (int i = 0; i < 4; ++i) {
        // Boxes are made in the order of `boxes`: first X, first Y, second X, second Y.
        tab.position[i] = numberBox(QString::fromLatin1(boxes[i].first), 0, 1000, position);
        tab.switched << tab.position[i];
    }
    // Row 0 the first corner, row 1 the second; X in column 2, Y after it.
    const int yColumn = millimetre ? 4 : 3;
    for (int corner = 0; corner < 2; ++corner) {
        grid->addWidget(new QLabel(corner == 0 ? first : second, position), corner, 0);
        grid->addWidget(new QLabel(QStringLiteral("X:"), position), corner, 1);
        grid->addWidget(tab.position[corner * 2], corner, 2);
        if (millimetre && corner == 0)
            grid->addWidget(new QLabel(Mm, position), corner, 3);
        grid->addWidget(new QLabel(QStringLiteral("Y:"), position), corner, yColumn);
        grid->addWidget(tab.position[corner * 2 + 1], corner, yColumn + 1);
    }
    ring({tab.position[0]->edit(), tab.position[1]->edit(), tab.position[2]->edit(),
          tab.position[3]->edit()});
    const NumberBox *index = tab.index;
    for (int i = 0; i < 4; ++i) {
        // The lambda captures the member list by reference and looks up the entry anew on each
        // edit, so it stays correct after inserts and deletes. Positions are stored as the box's
        // whole number.
        connect(tab.position[i], &NumberBox::edited, this,
                [&list, index, field = boxes[i].second](int v) {
                    if (Rec *r = entryAt(list, index))
                        r->*field = v;
                });
    }
    return position;
}

template <class Rec> void TFrmKvPrintConfig::bindEntry(EntryTab &tab, QVector<Rec> &list)
{
    const NumberBox *index = tab.index;
    // Changing the index shows the newly named entry through the tab's show function, which must
    // already be set.
    connect(tab.index, &NumberBox::edited, this, [&tab] { tab.show(); });
    // clicked fires only on user action, so showEntry's setChecked calls never write back into the
    // record.
    connect(tab.visible, &QCheckBox::clicked, this, [&list, index](bool on) {
        if (Rec *r = entryAt(list, index))
            r->Visible = on;
    });
    connect(tab.overPrint, &QCheckBox::clicked, this, [&list, index](bool on) {
        if (Rec *r = entryAt(list, index))
            r->OverPrint = on;
    });
}

// A new entry goes after the one shown (first into an empty list) and is shown.
template <class Rec>
void TFrmKvPrintConfig::insertEntry(EntryTab &tab, QVector<Rec> &list, const Rec &fresh)
{
    const bool wasEmpty = list.isEmpty();
    // Controls are enabled again before the first entry is shown, since they were disabled while
    // the list was empty.
    if (wasEmpty)
        enableEntryTab(tab, true);
    // For example, with 3 entries and entry 1 shown, the new entry goes to index 2, the range
    // becomes 0..3 and entry 2 is shown.
    const int at = wasEmpty ? 0 : tab.index->value() + 1;
    list.insert(at, fresh);
    tab.index->setRange(0, int(list.size()) - 1);
    tab.index->setValue(at);
    tab.show();
}

// The entry shown goes; its successor (or the new last one) is shown.
template <class Rec> void TFrmKvPrintConfig::deleteEntry(EntryTab &tab, QVector<Rec> &list)
{
    const int k = tab.index->value();
    if (k < 0 || k >= list.size())
        return;
    list.removeAt(k);
    // After the last entry goes, the range falls back to 0..0 and the controls are disabled.
    // Nothing is shown, so the widgets keep the deleted entry's values greyed out.
    if (list.isEmpty()) {
        tab.index->setRange(0, 0);
        enableEntryTab(tab, false);
        return;
    }
    tab.index->setRange(0, int(list.size()) - 1);
    // For example, deleting entry 2 of 3 leaves 2 entries and shows index 1, the new last one.
    tab.index->setValue(qMin(k, int(list.size()) - 1));
    tab.show();
}

// Shows the flags of the entry the index names and hands it over for the rest.
template <class Rec>
const Rec *TFrmKvPrintConfig::showEntry(const EntryTab &tab, const QVector<Rec> &list)
{
    const int k = tab.index->value();
    if (k < 0 || k >= list.size())
        return nullptr;
    const Rec &r = list[k];
    tab.visible->setChecked(r.Visible);
    tab.overPrint->setChecked(r.OverPrint);
    // The pointer refers into the list and is valid only until the list is next changed.
    return &r;
}

void TFrmKvPrintConfig::showPosition(const EntryTab &tab, const std::array<double, 4> &values)
{
    for (int i = 0; i < 4; ++i)
        showReal(tab.position[i], values[i]);
}

void TFrmKvPrintConfig::enableEntryTab(const EntryTab &tab, bool on)
{
    for (QWidget *w : tab.switched)
        w->setEnabled(on);
}

// The tab shows the first of `count` entries, or nothing with its controls disabled.
void TFrmKvPrintConfig::resetEntryTab(const EntryTab &tab, int count)
{
    // Disabling for an empty list comes first; show then finds no entry and leaves the widgets as
    // they are.
    enableEntryTab(tab, count > 0);
    tab.index->setRange(0, qMax(0, count - 1));
    tab.index->setValue(0);
    tab.show();
}

// ---- "页面" ----

QWidget *TFrmKvPrintConfig::buildPageTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    auto *paper = new QGroupBox(QStringLiteral("纸张"), page);
    auto *paperGrid = new QGridLayout(paper);
    CmbPaperName = new QComboBox(paper);
    CmbPaperName->setObjectName(QStringLiteral("CmbPaperName"));
    // Paper sizes take whole millimetres from 1 to 5000 and margins from 0 to 500. The exact
    // loaded values are kept separately through showReal.
    EdtPaperWidth = numberBox(QStringLiteral("EdtPaperWidth"), 1, 5000, paper);
    EdtPaperHeight = numberBox(QStringLiteral("EdtPaperHeight"), 1, 5000, paper);
    paperGrid->addWidget(new QLabel(QStringLiteral("名  称："), paper), 0, 0);
    paperGrid->addWidget(CmbPaperName, 0, 1, 1, 2);
    addRow(paperGrid, 1, new QLabel(QStringLiteral("宽  度："), paper), EdtPaperWidth, Mm);
    addRow(paperGrid, 2, new QLabel(QStringLiteral("高  度："), paper), EdtPaperHeight, Mm);
    layout->addWidget(paper);

    auto *orientation = new QGroupBox(QStringLiteral("方向"), page);
    auto *orientationRow = new QHBoxLayout(orientation);
    RdoVertical = new QRadioButton(QStringLiteral("纵向"), orientation);
    RdoVertical->setObjectName(QStringLiteral("RdoVertical"));
    RdoVertical->setChecked(true);
    RdoHorizontal = new QRadioButton(QStringLiteral("横向"), orientation);
    RdoHorizontal->setObjectName(QStringLiteral("RdoHorizontal"));
    orientationRow->addWidget(new TOrientationPicture(false, orientation));
    orientationRow->addWidget(RdoVertical);
    orientationRow->addWidget(new TOrientationPicture(true, orientation));
    orientationRow->addWidget(RdoHorizontal);
    layout->addWidget(orientation);

    auto *margins = new QGroupBox(QStringLiteral("页边距"), page);
    auto *marginGrid = new QGridLayout(margins);
    EdtLeftMargin = numberBox(QStringLiteral("EdtLeftMargin"), 0, 500, margins);
    EdtRightMargin = numberBox(QStringLiteral("EdtRightMargin"), 0, 500, margins);
    EdtTopMargin = numberBox(QStringLiteral("EdtTopMargin"), 0, 500, margins);
    EdtButtomMargin = numberBox(QStringLiteral("EdtButtomMargin"), 0, 500, margins);
    marginGrid->addWidget(new QLabel(QStringLiteral("左边距："), margins), 0, 0);
    marginGrid->addWidget(EdtLeftMargin, 0, 1);
    marginGrid->addWidget(new QLabel(QStringLiteral("右边距："), margins), 0, 2);
    marginGrid->addWidget(EdtRightMargin, 0, 3);
    marginGrid->addWidget(new QLabel(QStringLiteral("上边距："), margins), 1, 0);
    marginGrid->addWidget(EdtTopMargin, 1, 1);
    marginGrid->addWidget(new QLabel(QStringLiteral("下边距："), margins), 1, 2);
    marginGrid->addWidget(EdtButtomMargin, 1, 3);
    layout->addWidget(margins);
    layout->addStretch(1);
    // Enter steps through the margins in the order left, top, right, bottom.
    ring({EdtLeftMargin->edit(), EdtTopMargin->edit(), EdtRightMargin->edit(),
          EdtButtomMargin->edit()});
    return page;
}

void TFrmKvPrintConfig::CmbPaperNameChange()
{
    if (m_printer->Printers().isEmpty())
        return;
    const TPaperFormItem *form = m_printer->formByName(CmbPaperName->currentText());
    if (!form)
        return;
    // Integer division by 10 gives the box values; for example, 2100 becomes 210.
    EdtPaperWidth->setValue(form->Width / 10);
    EdtPaperHeight->setValue(form->Height / 10);
    // The kept values are dropped so Apply takes the chosen form's size instead of the loaded one.
    m_kept.remove(EdtPaperWidth);
    m_kept.remove(EdtPaperHeight);
}

// ---- "标题", "页尾" ----

QWidget *TFrmKvPrintConfig::buildHeadTab(HeadTab &tab, QVector<HeadRec> *list,
                                         const QString &prefix, bool foot)
{
    tab.list = list;
    // The show function must be set before bindEntry or resetEntryTab can call it.
    tab.show = [this, &tab] { showHead(tab); };
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    QHBoxLayout *top = buildEntryRow(tab, page, prefix);
    top->addStretch(1);
    layout->addLayout(top);

    tab.fontGroup = new QGroupBox(QStringLiteral("字体示例"), page);
    auto *fontLayout = new QVBoxLayout(tab.fontGroup);
    // Only the first edition has a remark label. showHead checks for null before using it.
    if (!m_second) {
        tab.remark = new QLabel(tab.fontGroup);
        tab.remark->setObjectName(QStringLiteral("Lbl") + prefix + QStringLiteral("Remark"));
        fontLayout->addWidget(tab.remark);
    }
    tab.sample = new QTextEdit(tab.fontGroup);
    tab.sample->setObjectName(QStringLiteral("Mem") + prefix + QStringLiteral("Sample"));
    tab.sample->setReadOnly(true);
    tab.sample->setPlainText(QStringLiteral("示例文字"));
    fontLayout->addWidget(tab.sample);
    auto *fontButton = new QPushButton(QStringLiteral("字体"), tab.fontGroup);
    fontButton->setObjectName(QStringLiteral("Btn") + prefix + QStringLiteral("Font"));
    fontLayout->addWidget(fontButton, 0, Qt::AlignRight);
    layout->addWidget(tab.fontGroup);

    tab.spaceGroup = new QGroupBox(QStringLiteral("设置距离"), page);
    auto *space = new QGridLayout(tab.spaceGroup);
    tab.align = new QComboBox(tab.spaceGroup);
    tab.align->setObjectName(QStringLiteral("Cmb") + prefix + QStringLiteral("Align"));
    tab.align->addItems(AlignItems);
    tab.lrSpace = numberBox(QStringLiteral("Edt") + prefix + QStringLiteral("LrSpace"), 0, 500,
                            tab.spaceGroup);
    tab.topSpace = numberBox(QStringLiteral("Edt") + prefix + QStringLiteral("TopSpace"),
                             m_second ? 0 : -500, 500, tab.spaceGroup);
    tab.topSpace->setAcceptMinus(!m_second);
    addRow(space, 0, new QLabel(QStringLiteral("对齐方式："), tab.spaceGroup), tab.align);
    addRow(space, 1, new QLabel(QStringLiteral("距左/右边线距离："), tab.spaceGroup), tab.lrSpace,
           Mm);
    addRow(space, 2,
           new QLabel(foot ? QStringLiteral("距下边线距离：") : QStringLiteral("距上边线距离："),
                      tab.spaceGroup),
           tab.topSpace, Mm);
    layout->addWidget(tab.spaceGroup);
    layout->addStretch(1);

    // The font and spacing groups are disabled as wholes when the list is empty.
    tab.switched << tab.fontGroup << tab.spaceGroup;
    bindEntry(tab, *list);
    HeadTab *t = &tab;
    // Uses the tab's address, a member of the dialog, so the lambdas look up the current entry
    // each time they run.
    const auto current = [t] { return entryAt(*t->list, t->index); };
    connect(tab.align, &QComboBox::activated, this, [current, t](int item) {
        if (HeadRec *r = current()) {
            r->Align = alignOfItem(item);
            // The sample keeps its present text and is only realigned.
            showSample(t->sample, r->Font, r->Align, t->sample->toPlainText());
        }
    });
    connect(tab.lrSpace, &NumberBox::edited, this, [current](int v) {
        if (HeadRec *r = current())
            r->LrSpace = v;
    });
    connect(tab.topSpace, &NumberBox::edited, this, [current](int v) {
        if (HeadRec *r = current())
            r->TopSpace = v;
    });
    connect(fontButton, &QPushButton::clicked, this, [this, current, t] {
        if (HeadRec *r = current())
            chooseFont(t->sample, r->Font);
    });
    return page;
}

void TFrmKvPrintConfig::showHead(HeadTab &tab)
{
    const HeadRec *r = showEntry(tab, *tab.list);
    if (!r)
        return;
    // The sample shows the entry's own text, styled with its font and alignment.
    showSample(tab.sample, r->Font, r->Align, r->Text);
    if (tab.remark)
        tab.remark->setText(r->Remark);
    tab.align->setCurrentIndex(itemOfAlign(r->Align));
    // Spaces are shown without keep; edits reach the record only through the edited handlers.
    showReal(tab.lrSpace, r->LrSpace);
    showReal(tab.topSpace, r->TopSpace);
}

// ---- "表格" ----

QWidget *TFrmKvPrintConfig::buildTableTab()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    int row = 0;
    EdtLineNumber = numberBox(QStringLiteral("EdtLineNumber"), 1, 200, page);
    addRow(grid, row++, new QLabel(QStringLiteral("每页打印数据行数："), page), EdtLineNumber);
    // In the second edition the grid count, grid space, precision, zero and section controls are
    // never created and stay null. FormShow and BtnApplyClick skip them then.
    if (!m_second) {
        EdtPageGridNum = numberBox(QStringLiteral("EdtPageGridNum"), 1, 20, page);
        addRow(grid, row++, new QLabel(QStringLiteral("每页表格数："), page), EdtPageGridNum);
        EdtPageGridSpace = numberBox(QStringLiteral("EdtPageGridSpace"), 0, 200, page);
        addRow(grid, row++, new QLabel(QStringLiteral("表间距："), page), EdtPageGridSpace, Mm);
    }
    ChkNullLine = checkBox(QStringLiteral("不足数据行数补空行"), "ChkNullLine", page);
    grid->addWidget(ChkNullLine, row++, 0, 1, 3);
    if (!m_second) {
        ChkColPrecition = checkBox(QStringLiteral("启用列精度"), "ChkColPrecition", page);
        grid->addWidget(ChkColPrecition, row++, 0, 1, 3);
    }
    // Shown as designed; the page engine has no use for it, so it is neither filled nor taken.
    ChkCapLineHeight = checkBox(QStringLiteral("标题行行高"), "ChkCapLineHeight", page);
    EdtCapLineHeight = numberBox(QStringLiteral("EdtCapLineHeight"), 0, 500, page);
    addRow(grid, row++, ChkCapLineHeight, EdtCapLineHeight, Mm);

    ChkContinue = checkBox(QStringLiteral("打印\"承前页\"、\"过次页\"  在"), "ChkContinue", page);
    // The range 1..1 holds only until FormShow sets 1..column count; the same applies to
    // EdtPageSumTextCol.
    EdtContinue = numberBox(QStringLiteral("EdtContinue"), 1, 1, page);
    addRow(grid, row++, ChkContinue, EdtContinue, QStringLiteral("列"));

    ChkPageSum = checkBox(QStringLiteral("页尾小计"), "ChkPageSum", page);
    EdtPageSumText = new QLineEdit(page);
    EdtPageSumText->setObjectName(QStringLiteral("EdtPageSumText"));
    EdtPageSumText->setMaxLength(25);
    grid->addWidget(ChkPageSum, row, 0);
    grid->addWidget(EdtPageSumText, row++, 1, 1, 2);
    EdtPageSumTextCol = numberBox(QStringLiteral("EdtPageSumTextCol"), 1, 1, page);
    addRow(grid, row++,
           new QLabel(m_second ? QStringLiteral("打印在") : QStringLiteral("在"), page),
           EdtPageSumTextCol, QStringLiteral("列"));
    ChkEndPageShowSum = checkBox(m_second ? QStringLiteral("末页打印") : QStringLiteral("末页小计"),
                                 "ChkEndPageShowSum", page);
    grid->addWidget(ChkEndPageShowSum, row++, 0, 1, 3);
    if (!m_second) {
        ChkPrintZero = checkBox(QStringLiteral("零打印"), "ChkPrintZero", page);
        ChkPrintSection = checkBox(QStringLiteral("打印分节符"), "ChkPrintSection", page);
        grid->addWidget(ChkPrintZero, row++, 0, 1, 3);
        grid->addWidget(ChkPrintSection, row++, 0, 1, 3);
    }
    ChkEveryPrintHead = checkBox(QStringLiteral("每页都打印报表标题"), "ChkEveryPrintHead", page);
    ChkEveryPrintFoot = checkBox(QStringLiteral("每页都打印报表页尾"), "ChkEveryPrintFoot", page);
    ChkOverPrintColCap = checkBox(QStringLiteral("套打时打印列标题"), "ChkOverPrintColCap", page);
    grid->addWidget(ChkEveryPrintHead, row++, 0, 1, 3);
    grid->addWidget(ChkEveryPrintFoot, row++, 0, 1, 3);
    grid->addWidget(ChkOverPrintColCap, row++, 0, 1, 3);

    auto *lineGroup = new QGroupBox(QStringLiteral("线条"), page);
    auto *lineRow = new QHBoxLayout(lineGroup);
    m_tableLine = new TLineSample(lineGroup);
    m_tableLine->setObjectName(QStringLiteral("ShpLine"));
    auto *color = button(QStringLiteral("颜色"), "BtnLineColorTable", lineGroup);
    EdtLineWidth = numberBox(QStringLiteral("EdtLineWidth"), 1, 10, lineGroup);
    lineRow->addWidget(m_tableLine, 1);
    lineRow->addWidget(color);
    lineRow->addWidget(new QLabel(QStringLiteral("宽度："), lineGroup));
    lineRow->addWidget(EdtLineWidth);
    // The line group spans grid rows 0 to 2 in columns 3 and 4. The two font groups sit below it,
    // at rows 3 and 6.
    grid->addWidget(lineGroup, 0, 3, 3, 2);
    connect(color, &QPushButton::clicked, this, [this] {
        // The code is copied so a cancelled colour dialog leaves the sample unchanged.
        int code = m_tableLine->LineColor;
        if (chooseColor(code))
            m_tableLine->set(code, m_tableLine->LineWidth);
    });
    connect(EdtLineWidth, &NumberBox::edited, this,
            [this](int v) { m_tableLine->set(m_tableLine->LineColor, v); });

    // `sample` is a reference to the member label pointer, which the lambda fills. `font` is the
    // member font that the button's dialog edits.
    const auto fontGroup = [this, page, grid](const QString &title, const char *label,
                                              const char *name, QLabel *&sample, ReportFont &font,
                                              int at) {
        auto *group = new QGroupBox(title, page);
        auto *groupRow = new QHBoxLayout(group);
        sample = new QLabel(QStringLiteral("示例字体"), group);
        sample->setObjectName(QString::fromLatin1(label));
        auto *fontButton = button(QStringLiteral("字体"), name, group);
        groupRow->addWidget(sample, 1);
        groupRow->addWidget(fontButton);
        grid->addWidget(group, at, 3, 3, 2);
        // Captures the address of the member pointer, so the click handler reads the label at
        // click time.
        QLabel **s = &sample;
        connect(fontButton, &QPushButton::clicked, this,
                [this, s, &font] { chooseFont(*s, font); });
    };
    fontGroup(QStringLiteral("列标题字体"), "LblHeadFont", "BtnHeadFontTable", LblHeadFont,
              m_headFont, 3);
    fontGroup(QStringLiteral("数据字体"), "LblFootFont", "BtnFootFontTable", LblFootFont,
              m_footFont, 6);

    // toggled also fires for setChecked in FormShow, so loading updates the enables too.
    connect(ChkContinue, &QCheckBox::toggled, this, [this] { updateTableEnables(); });
    connect(ChkPageSum, &QCheckBox::toggled, this, [this] { updateTableEnables(); });
    return page;
}

void TFrmKvPrintConfig::updateTableEnables()
{
    EdtContinue->setEnabled(ChkContinue->isChecked());
    const bool sum = ChkPageSum->isChecked();
    // The page-sum text, its column and the last-page choice are usable only while the page sum is
    // ticked.
    EdtPageSumText->setEnabled(sum);
    ChkEndPageShowSum->setEnabled(sum);
    EdtPageSumTextCol->setEnabled(sum);
}

// ---- "列属性" ----

QWidget *TFrmKvPrintConfig::buildColumnTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    GridCol = new TKvStringGrid(page);
    GridCol->setObjectName(QStringLiteral("GridCol"));
    GridCol->setColCount(8);
    // Two rows keep one data row under the header even when the layout has no columns.
    GridCol->setRowCount(2);
    GridCol->setFixedCols(2);
    GridCol->setFixedRows(1);
    GridCol->setDefaultRowHeight(20);
    GridCol->setScrollBars(ssVertical);
    const QStringList captions = {QStringLiteral("序号"),     QStringLiteral("内容"),
                                  QStringLiteral("宽度(mm)"), QStringLiteral("列对齐"),
                                  QStringLiteral("列标题"),   QStringLiteral("合并方式"),
                                  QStringLiteral("小计"),     QStringLiteral("精度")};
    for (int c = 0; c < captions.size(); ++c)
        GridCol->setCells(c, 0, captions[c]);
    layout->addWidget(GridCol);

    // The width editor is a borderless line edit laid over the width cell. Its text goes into the
    // cell on every keystroke, and text that is not a number writes 0.
    m_widthBox = new QLineEdit(GridCol);
    m_widthBox->setObjectName(QStringLiteral("EdtColWidth"));
    m_widthBox->setFrame(false);
    m_widthBox->setStyleSheet(QStringLiteral("background-color: #FFFBF0; border: none;"));
    m_widthBox->hide();
    m_widthBox->installEventFilter(this);
    connect(m_widthBox, &QLineEdit::textEdited, this, [this](const QString &text) {
        bool ok = false;
        const double v = parseNumber(text, &ok);
        GridCol->setCells(ColWidth, GridCol->Row(), generalNumber(ok ? v : 0));
    });
    // Finishing the edit only hides the box: the cell already holds the value.
    connect(m_widthBox, &QLineEdit::editingFinished, m_widthBox, &QWidget::hide);

    GridCol->OnClick = [this](QObject *) { GridColClick(); };
    GridCol->OnDblClick = [this](QObject *) { GridColDblClick(); };
    // Right clicks arrive only through the mouse-down hook and are used for counting precision
    // down.
    GridCol->OnMouseDown = [this](QObject *, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
        if (b == Qt::RightButton)
            GridColRightClick();
    };
    return page;
}

void TFrmKvPrintConfig::fillColumnGrid()
{
    const QVector<TableColRec> &cols = ReportWindow->cols();
    // There is one grid row per column after the header, with at least one data row.
    GridCol->setRowCount(qMax(2, int(cols.size()) + 1));
    for (int k = 0; k < cols.size(); ++k) {
        const TableColRec &c = cols[k];
        const int row = k + 1;
        GridCol->setCells(ColNo, row, QString::number(row));
        GridCol->setCells(ColCaption, row, c.Caption);
        GridCol->setCells(ColWidth, row, oneDecimal(c.Width));
        GridCol->setCells(ColAlignCol, row, alignText(c.ColAlign));
        GridCol->setCells(ColCapAlign, row, alignText(c.CapAlign));
        // Merge code 1 shows as merge right and 2 as merge down; any other code shows an empty
        // cell.
        GridCol->setCells(ColMerge, row,
                          c.Merge == 1   ? MergeRightText
                          : c.Merge == 2 ? MergeDownText
                                         : QString());
        GridCol->setCells(ColPageSum, row, c.PageSum ? YesText : NoText);
        GridCol->setCells(ColPrecision, row, QString::number(c.Precision));
    }
}

void TFrmKvPrintConfig::placeWidthBox()
{
    const int row = GridCol->Row();
    m_widthBox->setGeometry(GridCol->CellRect(ColWidth, row));
    m_widthBox->setText(GridCol->Cells(ColWidth, row));
    m_widthBox->show();
    m_widthBox->raise();
    m_widthBox->setFocus();
}

void TFrmKvPrintConfig::GridColClick()
{
    const int row = GridCol->Row();
    if (row < 1 || row > ReportWindow->cols().size())
        return;
    // A single click opens the width editor only in the first edition; a double click opens it in
    // both.
    if (GridCol->Col() == ColWidth && !m_second)
        placeWidthBox();
    if (GridCol->Col() == ColPrecision) {
        const int v = cellNumber(GridCol->Cells(ColPrecision, row));
        // A click counts precision up, from -1 through 9, and then back to -1. For example, 3
        // becomes 4 and 9 becomes -1, and text that is not a number reads as 0 and becomes 1.
        GridCol->setCells(ColPrecision, row, QString::number(v >= -1 && v <= 8 ? v + 1 : -1));
    }
}

void TFrmKvPrintConfig::GridColDblClick()
{
    const int row = GridCol->Row();
    if (row < 1 || row > ReportWindow->cols().size())
        return;
    const int col = GridCol->Col();
    const QString text = GridCol->Cells(col, row);
    switch (col) {
    case ColWidth:
        placeWidthBox();
        break;
    case ColAlignCol:
    case ColCapAlign:
        // Alignment cycles left, centre, right, left; any unknown text becomes left.
        GridCol->setCells(col, row,
                          text == LeftText     ? CenterText
                          : text == CenterText ? RightText
                                               : LeftText);
        break;
    case ColMerge:
        // Merge cycles empty, right, down, empty.
        GridCol->setCells(col, row,
                          text.isEmpty()           ? MergeRightText
                          : text == MergeRightText ? MergeDownText
                                                   : QString());
        break;
    case ColPageSum:
        GridCol->setCells(col, row, text == YesText ? NoText : YesText);
        break;
    default:
        break;
    }
}

void TFrmKvPrintConfig::GridColRightClick()
{
    const int row = GridCol->Row();
    if (row < 1 || row > ReportWindow->cols().size() || GridCol->Col() != ColPrecision)
        return;
    const int v = cellNumber(GridCol->Cells(ColPrecision, row));
    // A right click counts down: 0 to 9 drop by one and anything else becomes 9. For example, 0
    // becomes -1 and -1 becomes 9.
    GridCol->setCells(ColPrecision, row, QString::number(v >= 0 && v <= 9 ? v - 1 : 9));
}

// ---- "线条" ----

QWidget *TFrmKvPrintConfig::buildLineTab()
{
    m_line.show = [this] { showLine(); };
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(buildEntryRow(m_line, page, QStringLiteral("Line"),
                                    QStringLiteral("插入线条"), QStringLiteral("删除线条")));
    layout->addWidget(buildPosition<LineRec>(m_line, lines, page,
                                             {{{"EdtBeginX", &LineRec::BeginX},
                                               {"EdtBeginY", &LineRec::BeginY},
                                               {"EdtEndX", &LineRec::EndX},
                                               {"EdtEndY", &LineRec::EndY}}},
                                             QStringLiteral("起始位置："),
                                             QStringLiteral("终点位置："), true));

    auto *feature = new QGroupBox(QStringLiteral("线条特征"), page);
    auto *row = new QHBoxLayout(feature);
    EdtLnWidth = numberBox(QStringLiteral("EdtLnWidth"), 1, 10, feature);
    BtnLineColor = button(QStringLiteral("线条颜色"), "BtnLineColor", feature);
    m_lineSample = new TLineSample(feature);
    m_lineSample->setObjectName(QStringLiteral("ShpLineSample"));
    row->addWidget(new QLabel(QStringLiteral("线粗："), feature));
    row->addWidget(EdtLnWidth);
    row->addWidget(BtnLineColor);
    row->addWidget(new QLabel(QStringLiteral("示例："), feature));
    row->addWidget(m_lineSample, 1);
    layout->addWidget(feature);
    layout->addStretch(1);

    // The width and colour controls are greyed out with the index box when there are no lines.
    m_line.switched << EdtLnWidth << BtnLineColor;
    bindEntry(m_line, lines);
    connect(m_line.insert, &QPushButton::clicked, this, &TFrmKvPrintConfig::BtnInsertLineClick);
    connect(m_line.remove, &QPushButton::clicked, this, &TFrmKvPrintConfig::BtnDeleteLineClick);
    const auto current = [this] { return entryAt(lines, m_line.index); };
    connect(EdtLnWidth, &NumberBox::edited, this, [this, current](int v) {
        if (LineRec *r = current()) {
            r->LineWidth = v;
            m_lineSample->set(r->LineColor, v);
        }
    });
    connect(BtnLineColor, &QPushButton::clicked, this, [this, current] {
        LineRec *r = current();
        if (!r)
            return;
        // The record takes the sample's colour after the dialog, so a cancel leaves it unchanged.
        int code = m_lineSample->LineColor;
        if (chooseColor(code))
            m_lineSample->set(code, m_lineSample->LineWidth);
        r->LineColor = m_lineSample->LineColor;
    });
    return page;
}

void TFrmKvPrintConfig::showLine()
{
    const LineRec *r = showEntry(m_line, lines);
    if (!r)
        return;
    showPosition(m_line, {r->BeginX, r->BeginY, r->EndX, r->EndY});
    // Line width is shown as a plain integer, without the one-decimal text of showReal.
    EdtLnWidth->setValue(r->LineWidth);
    m_lineSample->set(r->LineColor, r->LineWidth);
}

void TFrmKvPrintConfig::BtnInsertLineClick()
{
    insertEntry(m_line, lines, LineRec{true, false, 0, 0, 0, 0, 1, 0});
}

void TFrmKvPrintConfig::BtnDeleteLineClick()
{
    deleteEntry(m_line, lines);
}

// ---- "文字" ----

QWidget *TFrmKvPrintConfig::buildTextTab()
{
    m_text.show = [this] { showText(); };
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(buildEntryRow(m_text, page, QStringLiteral("Text"),
                                    QStringLiteral("插入文字"), QStringLiteral("删除文字")));
    layout->addWidget(buildPosition<TextRec>(m_text, texts, page,
                                             {{{"EdtTextLeft", &TextRec::Left},
                                               {"EdtTextTop", &TextRec::Top},
                                               {"EdtTextRight", &TextRec::Right},
                                               {"EdtTextButtom", &TextRec::Buttom}}},
                                             QStringLiteral("左上角位置："),
                                             QStringLiteral("右下角位置："), false));

    auto *body = new QGridLayout;
    MemText = new QPlainTextEdit(page);
    MemText->setObjectName(QStringLiteral("MemText"));
    BtnTextFont = button(QStringLiteral("字体"), "BtnTextFont", page);
    ChkTextBack = checkBox(QStringLiteral("背景透明"), "ChkTextBack", page);
    CmbTextAlign = new QComboBox(page);
    CmbTextAlign->setObjectName(QStringLiteral("CmbTextAlign"));
    CmbTextAlign->addItems(AlignItems);
    MemTextSample = new QTextEdit(page);
    MemTextSample->setObjectName(QStringLiteral("MemTextSample"));
    MemTextSample->setReadOnly(true);
    MemTextSample->setPlainText(QStringLiteral("字体示例"));
    body->addWidget(new QLabel(QStringLiteral("内容："), page), 0, 0);
    body->addWidget(MemText, 0, 1, 1, 3);
    body->addWidget(BtnTextFont, 1, 0);
    body->addWidget(ChkTextBack, 1, 1);
    body->addWidget(new QLabel(QStringLiteral("对齐方式："), page), 1, 2);
    body->addWidget(CmbTextAlign, 1, 3);
    body->addWidget(new QLabel(QStringLiteral("示例："), page), 2, 0);
    body->addWidget(MemTextSample, 2, 1, 1, 3);
    layout->addLayout(body);

    m_text.switched << MemText << BtnTextFont << ChkTextBack << CmbTextAlign;
    bindEntry(m_text, texts);
    connect(m_text.insert, &QPushButton::clicked, this, &TFrmKvPrintConfig::BtnInsertTextClick);
    connect(m_text.remove, &QPushButton::clicked, this, &TFrmKvPrintConfig::BtnDeleteTextClick);
    const auto current = [this] { return entryAt(texts, m_text.index); };
    connect(ChkTextBack, &QCheckBox::clicked, this, [current](bool on) {
        if (TextRec *r = current())
            r->Back = on;
    });
    // Showing an entry fills the memo with its signals blocked.
    connect(MemText, &QPlainTextEdit::textChanged, this, [this, current] {
        TextRec *r = current();
        if (!r)
            return;
        QString text = MemText->toPlainText();
        // For example, pasting 120 characters keeps the first 100. The memo is rewritten with
        // signals blocked so this handler does not run again, and the cursor moves back to the
        // end.
        if (text.size() > 100) {
            text.truncate(100);
            const QSignalBlocker block(MemText);
            MemText->setPlainText(text);
            MemText->moveCursor(QTextCursor::End);
        }
        r->Text = text;
    });
    connect(CmbTextAlign, &QComboBox::activated, this, [this, current](int item) {
        if (TextRec *r = current()) {
            r->Align = alignOfItem(item);
            showSample(MemTextSample, r->Font, r->Align, MemTextSample->toPlainText());
        }
    });
    connect(BtnTextFont, &QPushButton::clicked, this, [this, current] {
        if (TextRec *r = current())
            chooseFont(MemTextSample, r->Font);
    });
    return page;
}

void TFrmKvPrintConfig::showText()
{
    const TextRec *r = showEntry(m_text, texts);
    if (!r)
        return;
    showPosition(m_text, {r->Left, r->Top, r->Right, r->Buttom});
    {
        const QSignalBlocker block(MemText);
        MemText->setPlainText(r->Text);
    }
    ChkTextBack->setChecked(r->Back);
    CmbTextAlign->setCurrentIndex(itemOfAlign(r->Align));
    // The sample keeps its own text and only takes the entry's font and alignment.
    showSample(MemTextSample, r->Font, r->Align, MemTextSample->toPlainText());
}

void TFrmKvPrintConfig::BtnInsertTextClick()
{
    TextRec text;
    text.Back = false;
    // New text entries start with a non-transparent background and are printed when overprinting.
    text.OverPrint = true;
    insertEntry(m_text, texts, text);
}

void TFrmKvPrintConfig::BtnDeleteTextClick()
{
    deleteEntry(m_text, texts);
}

// ---- font and colour dialogs ----

bool TFrmKvPrintConfig::chooseFont(QWidget *sample, ReportFont &font)
{
    QFontDialog dialog(dialogFontOf(font), this);
    // A cancelled dialog returns false and leaves both the font and the sample unchanged.
    if (Modal::exec(dialog) != QDialog::Accepted)
        return false;
    // The record's colour is carried over, because the font dialog sets only the typeface and
    // style.
    font = reportFontOf(dialog.currentFont(), font.Color);
    styleSample(sample, font);
    return true;
}

// Colours are kept as the layout keeps them: 0x00BBGGRR.
bool TFrmKvPrintConfig::chooseColor(int &code)
{
    QColorDialog dialog(colorFromCode(code), this);
    if (Modal::exec(dialog) != QDialog::Accepted)
        return false;
    const QColor c = dialog.currentColor();
    // For example, pure red (255, 0, 0) gives 0x0000FF and pure blue gives 0xFF0000.
    code = c.red() | (c.green() << 8) | (c.blue() << 16);
    return true;
}

// ---- showing and applying ----

void TFrmKvPrintConfig::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centring runs after the base show handling, each time the dialog is shown.
    ScreenFit::centre(this);
}

void TFrmKvPrintConfig::FormShow()
{
    const ReportLayout &layout = ReportWindow->reportLayout();
    const ReportSettings &s = layout.settings;
    // Working copies of the four lists. The tab lambdas hold references to these members, so they
    // are assigned rather than replaced.
    heads = layout.heads;
    feet = layout.feet;
    lines = layout.lines;
    texts = layout.texts;
    // Clearing stops exact values from an earlier load outliving the boxes they belonged to.
    m_kept.clear();

    ChkOverPrint->setChecked(s.OverPrint);
    ChkDefaultWay->setChecked(s.DefaultWay);
    // Once the layout is the default scheme, the box stays ticked and cannot be unticked here.
    ChkDefaultWay->setEnabled(!s.DefaultWay);

    showReal(EdtPaperWidth, s.PaperWidth, true);
    showReal(EdtPaperHeight, s.PaperHeight, true);
    if (!m_printer->Printers().isEmpty()) {
        const QVector<TPaperFormItem> &forms = m_printer->PaperForms();
        for (const TPaperFormItem &form : forms) {
            // The first form whose size divided by 10 equals both rounded boxes is selected. If no
            // form matches, the earlier selection stays.
            if (form.Width / 10 == EdtPaperWidth->value() &&
                form.Height / 10 == EdtPaperHeight->value()) {
                CmbPaperName->setCurrentIndex(CmbPaperName->findText(form.Name));
                break;
            }
        }
    }
    (s.Orientation == 1 ? RdoHorizontal : RdoVertical)->setChecked(true);
    showReal(EdtLeftMargin, s.LeftMargin, true);
    showReal(EdtRightMargin, s.RightMargin, true);
    showReal(EdtTopMargin, s.TopMargin, true);
    showReal(EdtButtomMargin, s.ButtomMargin, true);

    resetEntryTab(m_head, int(heads.size()));
    resetEntryTab(m_foot, int(feet.size()));
    resetEntryTab(m_line, int(lines.size()));
    resetEntryTab(m_text, int(texts.size()));

    // At least 1, so the column ranges below stay valid for a layout without columns.
    const int columns = qMax(1, int(layout.cols.size()));
    EdtLineNumber->setValue(s.LineNumber);
    if (!m_second) {
        EdtPageGridNum->setValue(s.PageGridNum);
        showReal(EdtPageGridSpace, s.PageGridSpace, true);
        ChkColPrecition->setChecked(s.ColPrecition);
        ChkPrintZero->setChecked(s.PrintZero);
        ChkPrintSection->setChecked(s.PrintSection);
    }
    ChkNullLine->setChecked(s.NullLine);
    ChkContinue->setChecked(s.PageContinue);
    // The range is set before the value so the value is not clamped to the old 1..1 range.
    EdtContinue->setRange(1, columns);
    EdtContinue->setValue(s.PageContinueCol);
    ChkPageSum->setChecked(s.PageSum);
    EdtPageSumText->setText(s.PageSumText);
    EdtPageSumTextCol->setRange(1, columns);
    EdtPageSumTextCol->setValue(s.PageSumTextCol);
    ChkEndPageShowSum->setChecked(s.EndPageShowSum);
    ChkEveryPrintHead->setChecked(s.EveryPrintHead);
    ChkEveryPrintFoot->setChecked(s.EveryPrintFoot);
    ChkOverPrintColCap->setChecked(s.OverPrintColCap);
    m_tableLine->set(s.LineColor, s.LineWidth);
    EdtLineWidth->setValue(s.LineWidth);
    m_headFont = s.HeadFont;
    m_footFont = s.FootFont;
    styleSample(LblHeadFont, m_headFont);
    styleSample(LblFootFont, m_footFont);
    // Runs even if no toggled signal fired, for when the loaded checks match the widgets' previous
    // state.
    updateTableEnables();

    fillColumnGrid();
}

bool TFrmKvPrintConfig::BtnApplyClick()
{
    // Hiding is enough, because the editor's text is already in the grid cell.
    if (m_widthBox->isVisible())
        m_widthBox->hide();
    ReportLayout next = ReportWindow->reportLayout();
    ReportSettings &s = next.settings;
    s.OverPrint = ChkOverPrint->isChecked();
    s.DefaultWay = ChkDefaultWay->isChecked();
    const int orientation = RdoVertical->isChecked() ? 0 : 1;
    const double width = real(EdtPaperWidth), height = real(EdtPaperHeight);
    // Untouched boxes return their kept exact values, so they compare equal and do not count as a
    // paper change.
    const bool paperChanged =
        width != s.PaperWidth || height != s.PaperHeight || orientation != s.Orientation;
    s.Orientation = orientation;
    s.PaperWidth = width;
    s.PaperHeight = height;
    s.LeftMargin = real(EdtLeftMargin);
    s.RightMargin = real(EdtRightMargin);
    s.TopMargin = real(EdtTopMargin);
    s.ButtomMargin = real(EdtButtomMargin);

    // Head and foot lines keep the caller's Text and Remark.
    for (const auto &[target, edited] :
         {std::pair{&next.heads, &heads}, std::pair{&next.feet, &feet}}) {
        // Entries are paired by index up to the shorter list; only the fields below are taken from
        // the working copy.
        for (int k = 0; k < target->size() && k < edited->size(); ++k) {
            HeadRec &r = (*target)[k];
            const HeadRec &w = (*edited)[k];
            r.Visible = w.Visible;
            r.OverPrint = w.OverPrint;
            r.Font = w.Font;
            r.TopSpace = w.TopSpace;
            r.LrSpace = w.LrSpace;
            r.Align = w.Align;
        }
    }

    s.LineNumber = EdtLineNumber->value();
    s.NullLine = ChkNullLine->isChecked();
    s.PageContinue = ChkContinue->isChecked();
    s.PageContinueCol = EdtContinue->value();
    s.PageSum = ChkPageSum->isChecked();
    s.PageSumText = EdtPageSumText->text();
    s.PageSumTextCol = EdtPageSumTextCol->value();
    s.EndPageShowSum = ChkEndPageShowSum->isChecked();
    // Second-edition layouts keep these settings as loaded.
    if (!m_second) {
        s.ColPrecition = ChkColPrecition->isChecked();
        s.PageGridNum = EdtPageGridNum->value();
        s.PageGridSpace = real(EdtPageGridSpace);
        s.PrintZero = ChkPrintZero->isChecked();
        s.PrintSection = ChkPrintSection->isChecked();
    }
    s.EveryPrintHead = ChkEveryPrintHead->isChecked();
    s.EveryPrintFoot = ChkEveryPrintFoot->isChecked();
    s.OverPrintColCap = ChkOverPrintColCap->isChecked();
    s.LineWidth = m_tableLine->LineWidth;
    s.LineColor = m_tableLine->LineColor;
    s.HeadFont = m_headFont;
    s.FootFont = m_footFont;

    for (int k = 0; k < next.cols.size(); ++k) {
        TableColRec &c = next.cols[k];
        const int row = k + 1;
        // A width shown as loaded keeps its exact value.
        const QString widthText = GridCol->Cells(ColWidth, row);
        // For example, a stored width of 12.34 shows as "12.3". Leaving the cell as it is, or
        // typing "12.3" again, keeps 12.34; any other text is parsed, and text that is not a
        // number gives 0.
        if (widthText != oneDecimal(c.Width)) {
            bool ok = false;
            const double w = parseNumber(widthText, &ok);
            c.Width = ok ? w : 0;
        }
        c.ColAlign = alignFromText(GridCol->Cells(ColAlignCol, row));
        c.CapAlign = alignFromText(GridCol->Cells(ColCapAlign, row));
        const QString merge = GridCol->Cells(ColMerge, row);
        c.Merge = merge == MergeRightText ? 1 : merge == MergeDownText ? 2 : 0;
        c.PageSum = GridCol->Cells(ColPageSum, row) == YesText;
        c.Precision = cellNumber(GridCol->Cells(ColPrecision, row));
    }
    next.lines = lines;
    next.texts = texts;

    // A layout the page engine cannot print never reaches the report window.
    for (const TableColRec &c : next.cols) {
        // A single width that fails isValidAmount or is negative refuses the whole apply. The
        // window's layout is then left untouched and the dialog keeps its edits.
        if (!isValidAmount(c.Width) || c.Width < 0) {
            Messages::messageBox(QStringLiteral("列宽度必须是0到1000000000000之间的数值。"),
                                 QStringLiteral("提示"), Messages::MbOk, Messages::IconWarning,
                                 this);
            return false;
        }
    }
    // The probe works on the candidate layout with the window's current grid, so the check sees
    // the data that will be printed.
    PageEngine probe(next, ReportWindow->edition());
    probe.setGrid(ReportWindow->engine().grid());
    if (const QString problem = probe.layoutProblem(); !problem.isEmpty()) {
        Messages::messageBox(problem, QStringLiteral("提示"), Messages::MbOk, Messages::IconWarning,
                             this);
        return false;
    }

    // The layout is assigned only after both checks pass. configApplied is told whether paper size
    // or orientation changed.
    ReportWindow->reportLayout() = next;
    ReportWindow->configApplied(paperChanged);
    return true;
}

void TFrmKvPrintConfig::BtnOkClick()
{
    // The dialog closes only when the apply was accepted; a refusal leaves it open on the warning.
    if (BtnApplyClick())
        accept();
}
