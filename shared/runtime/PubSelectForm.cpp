/*
 * Builds the shared picker dialog from a PubSelectTable and drives it through a PubSelectLookup
 * over the kind's shared state. Each showing clears the old choice and refills the grid from the
 * stored mode and filter. Enter and double click end in GridDblClick, which records the row and
 * accepts. Esc, "×" and a window close end in reject, which clears the choice. The title bar moves
 * the frameless window when dragged.
 */
#include "PubSelectForm.h"

#include "KvStringGrid.h"
#include "ScreenFit.h"

#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

TFrmPubSelect::TFrmPubSelect(const PubSelectTable &table, PubSelectState &state, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_lookup(table, state)
{
    setObjectName(table.className);
    setWindowTitle(table.caption);
    setFixedSize(table.clientSize);
    setFont(QFont(QStringLiteral("宋体"), 9));
    setAutoFillBackground(true);

    // The window is frameless, so this label serves as both caption and drag handle.
    FlatTitlebar1 = new TFlatTitlebar(table.caption, this);
    FlatTitlebar1->setObjectName(QStringLiteral("FlatTitlebar1"));
    FlatTitlebar1->setFixedHeight(25);
    FlatTitlebar1->setIndent(4);
    FlatTitlebar1->setStyleSheet(QStringLiteral("background: #008000; color: white;"));

    BtnClose = new QPushButton(QStringLiteral("×"), FlatTitlebar1);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setFixedSize(17, 17);
    BtnClose->setFocusPolicy(Qt::NoFocus);
    BtnClose->setAutoDefault(false);
    BtnClose->setStyleSheet(QStringLiteral(
        "QPushButton { background: #008000; color: white; border: 1px solid white; }"));
    // The button sits right-aligned with a 4-pixel margin and centred vertically. For a 404-wide
    // form its left edge is 404 − 17 − 4 = 383 and its top is (25 − 17) / 2 = 4.
    BtnClose->move(table.clientSize.width() - 17 - 4, (25 - 17) / 2);
    connect(BtnClose, &QPushButton::clicked, this, [this] { BtnCloseClick(); });

    FlatPanel1 = new QFrame(this);
    FlatPanel1->setObjectName(QStringLiteral("FlatPanel1"));
    FlatPanel1->setStyleSheet(QStringLiteral("QFrame#FlatPanel1 { border: 1px solid #008000; }"));

    Grid = new TKvStringGrid(FlatPanel1);
    Grid->setObjectName(QStringLiteral("Grid"));
    // One column per caption. Row 0 is the fixed header and row 1 the first data row.
    Grid->setColCount(int(table.hCol.size()));
    Grid->setFixedCols(0);
    Grid->setRowCount(2);
    Grid->setFixedRows(1);
    Grid->setOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect);
    Grid->setDefaultRowHeight(20);
    Grid->setColor(KvColor::clWhite);
    Grid->setFixedColor(KvColor::clWhite);
    Grid->setFontColor(KvColor::clBlack);
    Grid->setLineColor(KvColor::clGreen);
    Grid->setReverseLineColor(KvColor::clRed);
    Grid->setHighLightBackColor(KvColor::clHighlight);
    Grid->setHighLightTextColor(KvColor::clHighlightText);
    Grid->setGrid3D(false);
    Grid->setHCol(table.hCol);
    for (int c = 0; c < table.widths.size(); ++c)
        Grid->setColWidths(c, table.widths.at(c));
    // A double click confirms the current row, just as Enter does.
    Grid->OnDblClick = [this](QObject *) { GridDblClick(); };
    // The header is centred, the rows left-aligned.
    Grid->OnGetAlignment = [](QObject *, int ARow, int, TAlignment &AAlignment) {
        AAlignment = ARow == 0 ? taCenter : taLeftJustify;
    };
    // The form sees Enter and Esc before the grid does.
    Grid->installEventFilter(this);

    auto *panelLayout = new QVBoxLayout(FlatPanel1);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    panelLayout->addWidget(Grid);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FlatTitlebar1);
    layout->addWidget(FlatPanel1);
}

TFrmPubSelect::~TFrmPubSelect() = default;

void TFrmPubSelect::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The grid is refilled on every showing, so each exec lists the rows of the latest CheckInput.
    ScreenFit::centre(this);
    FormShow();
    Grid->setFocus();
}

void TFrmPubSelect::FormShow()
{
    // Only a row confirmed in this showing counts as chosen.
    m_lookup.clearChoice();
    // Row 1 is blanked and the grid cut back to the header plus one row. An empty result therefore
    // shows one blank row, whose empty code GridDblClick ignores.
    for (int c = 0; c < Grid->ColCount(); ++c)
        Grid->setCells(c, 1, QString());
    Grid->setRowCount(2);
    const QVector<QStringList> rows = m_lookup.rows();
    for (int n = 1; n <= rows.size(); ++n) {
        // The grid grows one row at a time; three result rows end with a row count of 4.
        Grid->setRowCount(n + 1);
        const QStringList &row = rows.at(n - 1);
        // Fields beyond the grid's column count are dropped.
        for (int c = 0; c < row.size() && c < Grid->ColCount(); ++c)
            Grid->setCells(c, n, row.at(c));
    }
}

bool TFrmPubSelect::FormKeyDown(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        GridDblClick();
        return true;
    case Qt::Key_Escape:
        BtnCloseClick();
        return true;
    default:
        return false;
    }
}

void TFrmPubSelect::keyPressEvent(QKeyEvent *event)
{
    if (!FormKeyDown(event->key()))
        QDialog::keyPressEvent(event);
}

bool TFrmPubSelect::eventFilter(QObject *watched, QEvent *event)
{
    // Only Enter and Esc are taken from the grid; arrow keys and the other keys still reach it.
    if (watched == Grid && event->type() == QEvent::KeyPress &&
        FormKeyDown(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TFrmPubSelect::GridDblClick()
{
    const int row = Grid->Row();
    const QString code = Grid->Cells(0, row);
    // An empty code marks the blank row shown when nothing matched. Nothing is chosen and the
    // dialog stays open.
    if (code.isEmpty())
        return;
    const int cols = Grid->ColCount();
    // Two columns (code, name) or three (code, mnemonic, name).
    const QString mnemonic = cols >= 3 ? Grid->Cells(1, row) : QString();
    // The name is always the last column: column 1 with two columns, column 2 with three.
    const QString name = Grid->Cells(cols - 1, row);
    m_lookup.choose(code, mnemonic, name);
    // The choice is recorded before the dialog closes, so GetSelected answers it after exec
    // returns.
    accept();
}

void TFrmPubSelect::BtnCloseClick()
{
    reject();
}

void TFrmPubSelect::reject()
{
    // Esc, "×" and the window manager's close all end here: nothing is chosen.
    m_lookup.clearChoice();
    QDialog::reject();
}

void TFlatTitlebar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_grab = event->globalPosition().toPoint() - window()->pos();
    QLabel::mousePressEvent(event);
}

void TFlatTitlebar::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        window()->move(event->globalPosition().toPoint() - m_grab);
    QLabel::mouseMoveEvent(event);
}
