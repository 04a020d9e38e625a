/*
 * A generic records window built from a RecordsTable: a toolbar, a tree of codes and names, and a
 * field panel whose edits come from the table's fields. All data passes through RecordBook.
 * Choosing a node fetches and shows its record; Add enables the code edit, and whether that edit
 * is enabled decides insert or update on save. Commands, keys and events run through guarded,
 * which turns WidthError and other standard exceptions into messages. A query stores its condition
 * and order, which printing reuses; printing goes through a replaceable reportWindow handler or
 * the built-in TFrmPrint path.
 */
#include "RecordsForm.h"

#include "FieldKeys.h"
#include "KeyPreview.h"
#include "Messages.h"
#include "Modal.h"
#include "Print.h"
#include "PubOption.h"
#include "PubQuery.h"
#include "PubUnitModule.h"
#include "Troppop.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Shared by the two panels and by every field edit, so all borders match.
const char *const greenFrame = "border: 1px solid #008000;";

QFrame *greenPanel(QWidget *parent, const char *name)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    // The object-name selector keeps the border on the panel itself; without it, child frames such
    // as the labels (QLabel is a QFrame) would get the border too.
    panel->setStyleSheet(QStringLiteral("QFrame#%1 { %2 }")
                             .arg(QString::fromLatin1(name), QString::fromLatin1(greenFrame)));
    return panel;
}

// A print line's font as the report window keeps it (colour as 0x00BBGGRR).
ReportFont reportFont(const RecordsPrintLine &line)
{
    ReportFont font;
    font.Name = line.fontFamily;
    font.Size = line.pointSize;
    // Example: pure red (255,0,0) gives 0x0000FF, and pure blue gives 0xFF0000.
    font.Color = line.color.red() | line.color.green() << 8 | line.color.blue() << 16;
    font.Bold = line.bold;
    font.Underline = line.underline;
    return font;
}

// Previews or prints the list through the report window: head and foot lines, the grid
// (row 0 the captions, a column of width 0 left out), the module name before Initialize so
// that the module's saved layouts are listed.
void showReport(const RecordsPrint &list, bool preview, QWidget *owner)
{
    // Only the full edition passes reportMode to Initialize below.
    TFrmPrint report(owner, list.fullReport ? ReportEdition::Full : ReportEdition::Second);
    for (const RecordsPrintLine &h : list.heads)
        report.AddHead(true, reportFont(h), h.topSpace, h.lrSpace, h.align, h.text);
    for (const RecordsPrintLine &f : list.foots)
        report.AddFoot(true, reportFont(f), f.topSpace, f.lrSpace, f.align, f.text);
    // The captions become row 0, with the data rows after them.
    QVector<QStringList> rows{list.captions};
    rows += list.rows;
    ReportGrid grid(rows, 1);
    for (int c = 0; c < list.captions.size(); ++c)
        grid.setShown(c, list.widths.value(c) > 0);
    report.SetDataSource(grid);
    report.LastShowTotal = list.lastShowTotal;
    report.ModuleName = list.moduleName;
    if (list.fullReport)
        report.Initialize(list.reportMode);
    else
        report.Initialize();
    if (preview)
        report.ShowModal();
    else
        report.OnlyPrint();
}

} // namespace

void printRecordsList(const RecordsPrint &list, bool preview, QWidget *owner)
{
    // When a handler is installed, it receives the list instead of the report window.
    if (const auto &report = TRecordsForm::reportWindow())
        report(list, preview, owner);
    else
        showReport(list, preview, owner);
}

std::function<void(const RecordsPrint &, bool, QWidget *)> &TRecordsForm::reportWindow()
{
    // A function-local static, so one handler serves every records window; it is empty until
    // assigned.
    static std::function<void(const RecordsPrint &, bool, QWidget *)> handler;
    return handler;
}

// The table is held by reference and the field key actions capture its fields by reference, so the
// RecordsTable must outlive the window.
TRecordsForm::TRecordsForm(const RecordsTable &table, Connection &conn, const QString &operatorCode,
                           QWidget *parent)
    : QWidget(parent), m_table(table), m_conn(conn), m_operatorCode(operatorCode),
      m_book(table, conn)
{
    setAttribute(Qt::WA_DeleteOnClose); // FormClose: the window frees itself
    setObjectName(table.className);
    // The form takes its function keys whatever control has the focus, grids included.
    new KeyPreview(this, [this](int key, Qt::KeyboardModifiers modifiers) {
        // Any modifier other than the keypad's lets the key pass, so Ctrl+F2 and similar are not
        // taken.
        if (modifiers & ~Qt::KeypadModifier)
            return false;
        bool handled = false;
        // Guarded so that an exception thrown by a command shows a message instead of escaping the
        // key filter.
        guarded([&] { handled = FormKeyDown(key); });
        return handled;
    });
    setWindowTitle(table.caption);
    setFont(QFont(QStringLiteral("宋体"), 9));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Toolbar = new QToolBar(this);
    Toolbar->setObjectName(QStringLiteral("Toolbar"));
    Toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The order of these calls is the order of the buttons on the toolbar.
    TbAdd = addAction("TbAdd", QStringLiteral("增加"), QStringLiteral("增加新档案"));
    TbSave = addAction("TbSave", QStringLiteral("存盘"), QStringLiteral("保存当前修改"));
    TbDelete = addAction("TbDelete", QStringLiteral("删除"), QStringLiteral("删除选中档案"));
    Toolbar->addSeparator();
    TbRefresh = addAction("TbRefresh", QStringLiteral("刷新"), {});
    TbQuery = addAction("TbQuery", QStringLiteral("查询"), QStringLiteral("查询档案"));
    TbOption = addAction("TbOption", QStringLiteral("选项"), QStringLiteral("打印选项"));
    TbPreview = addAction("TbPreview", QStringLiteral("预览"), {});
    TbPrint = addAction("TbPrint", QStringLiteral("打印"), {});
    Toolbar->addSeparator();
    TbHelp = addAction("TbHelp", QStringLiteral("帮助"), {});
    TbExit = addAction("TbExit", QStringLiteral("退出"), {});
    // Every button runs its command through guarded, like the keys.
    connect(TbAdd, &QAction::triggered, this, [this] { guarded([this] { TbAddClick(); }); });
    connect(TbSave, &QAction::triggered, this, [this] { guarded([this] { TbSaveClick(); }); });
    connect(TbDelete, &QAction::triggered, this, [this] { guarded([this] { TbDeleteClick(); }); });
    connect(TbRefresh, &QAction::triggered, this,
            [this] { guarded([this] { TbRefreshClick(); }); });
    connect(TbQuery, &QAction::triggered, this, [this] { guarded([this] { TbQueryClick(); }); });
    connect(TbOption, &QAction::triggered, this, [this] { guarded([this] { TbOptionClick(); }); });
    connect(TbPreview, &QAction::triggered, this,
            [this] { guarded([this] { TbPreviewClick(); }); });
    connect(TbPrint, &QAction::triggered, this, [this] { guarded([this] { TbPrintClick(); }); });
    connect(TbHelp, &QAction::triggered, this, [this] { guarded([this] { TbHelpClick(); }); });
    connect(TbExit, &QAction::triggered, this, [this] { guarded([this] { TbExitClick(); }); });

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    PnlTree = greenPanel(splitter, "PnlTree");
    LblTree = new QLabel(table.treeHeading, PnlTree);
    LblTree->setObjectName(QStringLiteral("LblTree"));
    TrVw = new QTreeWidget(PnlTree);
    TrVw->setObjectName(QStringLiteral("TrVw"));
    TrVw->setHeaderHidden(true);
    TrVw->setColumnCount(1);
    TrVw->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TrVw->setToolTip(QStringLiteral("档案......"));
    connect(TrVw, &QTreeWidget::currentItemChanged, this,
            [this] { guarded([this] { TrVwChange(); }); });
    auto *treeLayout = new QVBoxLayout(PnlTree);
    treeLayout->setContentsMargins(2, 2, 2, 2);
    treeLayout->addWidget(LblTree);
    treeLayout->addWidget(TrVw);

    PnlFields = greenPanel(splitter, "PnlFields");
    LblFields = new QLabel(table.fieldHeading, PnlFields);
    LblFields->setObjectName(QStringLiteral("LblFields"));
    auto *fieldBox = new QWidget(PnlFields);
    m_fields = new QGridLayout(fieldBox);
    auto *fieldsLayout = new QVBoxLayout(PnlFields);
    fieldsLayout->setContentsMargins(2, 2, 2, 2);
    fieldsLayout->addWidget(LblFields);
    fieldsLayout->addWidget(fieldBox);
    fieldsLayout->addStretch(1);
    // The field panel gets twice the tree's share of extra width.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);

    // The print data source, never shown.
    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->hide();

    // The help window, filled with the table's help lines when help is asked for.
    RopWin1 = new TRopWin(this);
    RopWin1->setObjectName(QStringLiteral("RopWin1"));
    QFont ropFont(QStringLiteral("宋体"));
    ropFont.setPixelSize(12);
    RopWin1->Font = ropFont;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Toolbar);
    layout->addWidget(splitter, 1);

    // This fills the three parallel lists that the query and options dialogs read and that
    // hiddenColumns takes as captions.
    for (const RecordsColumn &c : table.columns)
        AddToArray(c.caption, c.field, c.type);
    // Must run after m_fields exists, since the edits are placed in its grid.
    buildFields();
}

TRecordsForm::~TRecordsForm() = default;

QAction *TRecordsForm::addAction(const char *name, const QString &text, const QString &hint)
{
    QAction *a = Toolbar->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        a->setToolTip(hint);
    return a;
}

// The three lists grow together, so index i names the same column in each.
void TRecordsForm::AddToArray(const QString &caption, const QString &field, int type)
{
    Captions << caption;
    FieldNames << field;
    FieldTypes << type;
}

void TRecordsForm::buildFields()
{
    QWidget *panel = m_fields->parentWidget();
    const QString style = QStringLiteral("QLineEdit { %1 }").arg(QString::fromLatin1(greenFrame));
    auto *keys = new FieldKeys(this);
    // A field with a label starts a new row, label in column 0 and widget in column 1; a field
    // without one goes right of the previous widget. Example: labels "A", "", "B" give row 0 = A,
    // edit, edit and row 1 = B, edit.
    int row = -1, col = 1;
    for (const RecordsField &f : m_table.fields) {
        QWidget *w;
        if (f.role == RecordsField::Choice) {
            auto *choice = new QComboBox(panel);
            choice->addItems(f.items);
            w = choice;
        } else {
            auto *e = new QLineEdit(panel);
            e->setMaxLength(f.maxLength);
            e->setFrame(false);
            e->setStyleSheet(style);
            // Shown fields are read-only and Choice fields are combos; RecordBook::written skips
            // both, so neither is saved.
            e->setReadOnly(f.role == RecordsField::Shown);
            // The code edit starts disabled and is enabled only by Add.
            e->setEnabled(f.role != RecordsField::Code);
            // Pressing the field's enter key runs fieldAction for that field.
            keys->add(e, f.enter, [this, &f] { guarded([this, &f] { fieldAction(f); }); });
            // If several fields share the Code or Name role, the last one becomes m_code or
            // m_name.
            if (f.role == RecordsField::Code)
                m_code = e;
            else if (f.role == RecordsField::Name)
                m_name = e;
            w = e;
        }
        w->setObjectName(f.objectName);
        m_boxes.insert(f.objectName, w);
        if (!f.label.isEmpty()) {
            m_fields->addWidget(new QLabel(f.label, panel), ++row, 0);
            col = 1;
        }
        m_fields->addWidget(w, row, col++);
    }
    if (!m_table.fieldNote.isEmpty()) {
        auto *note = new QLabel(m_table.fieldNote, panel);
        note->setObjectName(QStringLiteral("LblNote"));
        note->setStyleSheet(QStringLiteral("color: red;"));
        // The note spans both columns of the row below the last field.
        m_fields->addWidget(note, row + 1, 0, 1, 2);
    }
}

QLineEdit *TRecordsForm::edit(const QString &objectName) const
{
    // Answers null for combo boxes and for names not in the panel.
    return qobject_cast<QLineEdit *>(m_boxes.value(objectName));
}

void TRecordsForm::showFields(const QVariantMap &row)
{
    // Only line edits that have a column are filled; a column missing from the row shows as empty.
    for (const RecordsField &f : m_table.fields)
        if (QLineEdit *e = edit(f.objectName); e && !f.column.isEmpty())
            e->setText(row.value(f.column.toLower()).toString());
}

void TRecordsForm::clearFields()
{
    // Every line edit is emptied, the code edit included; combo boxes keep their selection.
    for (QWidget *w : std::as_const(m_boxes))
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->clear();
}

void TRecordsForm::clearForAdd()
{
    // Only Name and Cleared fields are emptied, so the other fields keep the shown record's values
    // as defaults for the new one.
    for (const RecordsField &f : m_table.fields)
        if (f.role == RecordsField::Name || f.role == RecordsField::Cleared)
            edit(f.objectName)->clear();
}

QVariant TRecordsForm::fieldValue(const RecordsField &field) const
{
    return edit(field.objectName)->text();
}

QVariantList TRecordsForm::insertValues() const
{
    QVariantList values;
    // Uses the same filter and order as writtenColumns, so values match insertStatement's
    // placeholders.
    for (const RecordsField &f : m_table.fields)
        if (RecordBook::written(f))
            values << fieldValue(f);
    return values;
}

QVariantList TRecordsForm::updateValues() const
{
    QVariantList values;
    QVariant code;
    for (const RecordsField &f : m_table.fields) {
        // The code is held back and appended last to match updateStatement's "where code=?".
        if (f.role == RecordsField::Code)
            code = fieldValue(f);
        else if (RecordBook::written(f))
            values << fieldValue(f);
    }
    return values << code;
}

void TRecordsForm::FormCreate()
{
    // Starts with no stored query, so printing lists every record.
    buildTree();
    QueryCondition.clear();
    QueryOrder.clear();
}

void TRecordsForm::buildTree()
{
    TrVw->clear();
    // The root has an empty code; selecting it clears the fields through TrVwChange.
    QTreeWidgetItem *root = addNode(nullptr, QString(), m_table.root);
    Showtrvw();
    root->setExpanded(true);
    // Making the root current fires currentItemChanged, which runs TrVwChange.
    TrVw->setCurrentItem(root);
}

QTreeWidgetItem *TRecordsForm::addNode(QTreeWidgetItem *parent, const QString &code,
                                       const QString &text)
{
    // With no parent, the node becomes a top-level item.
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TrVw);
    node->setText(0, text);
    // The code travels with the node: a code holding a blank still finds its record.
    node->setData(0, Qt::UserRole, code);
    return node;
}

QString TRecordsForm::nodeCode(const QTreeWidgetItem *node)
{
    return node ? node->data(0, Qt::UserRole).toString() : QString();
}

QTreeWidgetItem *TRecordsForm::rootNode() const
{
    return TrVw->topLevelItem(0);
}

QTreeWidgetItem *TRecordsForm::findNode(const QString &code) const
{
    QTreeWidgetItem *root = rootNode();
    if (!root || code.isEmpty())
        return nullptr;
    // Only the root's direct children are searched, comparing codes exactly.
    for (int i = 0; i < root->childCount(); ++i)
        if (nodeCode(root->child(i)) == code)
            return root->child(i);
    return nullptr;
}

QString TRecordsForm::nodeText(const QString &code, const QString &name) const
{
    return code + m_table.nodeSeparator + name;
}

void TRecordsForm::Showtrvw()
{
    QTreeWidgetItem *root = rootNode();
    for (const RecordNode &r : m_book.list())
        addNode(root, r.code, nodeText(r.code, r.name));
}

bool TRecordsForm::addMode() const
{
    // The code edit is enabled only between Add and a successful save or a change of node, and
    // that state is the switch between insert and update.
    return codeField()->isEnabled();
}

QString TRecordsForm::typedCode(const QString &text)
{
    // Only trailing whitespace is stripped: "  12  " becomes "  12".
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    return text.left(n);
}

void TRecordsForm::TrVwChange()
{
    QTreeWidgetItem *node = TrVw->currentItem();
    if (!node)
        return;
    const QString code = nodeCode(node);
    if (code.isEmpty()) {
        clearFields();
    } else {
        const QVariantMap row = m_book.fetch(code);
        // An empty row (the record is gone) leaves the fields as they were.
        if (!row.isEmpty())
            showFields(row);
    }
    // Any change of node ends add mode.
    codeField()->setEnabled(false);
}

void TRecordsForm::TbAddClick()
{
    QLineEdit *code = codeField();
    code->setEnabled(true);
    // The proposal is based on the code now showing; a shown "015" proposes "016".
    code->setText(RecordBook::proposeCode(code->text()));
    clearForAdd();
    code->setFocus();
}

void TRecordsForm::TbSaveClick()
{
    SaveDan(addMode());
}

bool TRecordsForm::SaveDan(bool insert)
{
    QLineEdit *codeEdit = codeField();
    // Checks run in order: code, name, duplicate code (only on insert), then the field checks. The
    // first failure shows a message, focuses the field and stops.
    const QString code = typedCode(codeEdit->text());
    if (code.isEmpty()) {
        Messages::showMessage(QStringLiteral("编码不能为空！"), this);
        if (codeEdit->isEnabled())
            codeEdit->setFocus();
        return false;
    }
    if (nameField()->text().isEmpty()) {
        Messages::showMessage(QStringLiteral("名称不能为空！"), this);
        nameField()->setFocus();
        return false;
    }
    if (insert && m_book.exists(code)) {
        Messages::showMessage(QStringLiteral("编码已经存在，请更换再试！"), this);
        codeEdit->setFocus();
        return false;
    }
    if (!checkFields())
        return false;
    // The trimmed code is written back so that insertValues and updateValues bind the same code
    // that was checked.
    codeEdit->setText(code);

    try {
        if (insert) {
            m_book.insert(insertValues());
        } else if (!m_book.update(updateValues())) {
            // Deleted meanwhile at another workstation: nothing was written.
            Messages::showMessage(QStringLiteral("该档案已经不存在,可能被其他网络用户删除！"),
                                  this);
            return false;
        }
    } catch (const WidthError &e) {
        // Refused before the statement ran: nothing was written.
        Messages::showMessage(e.message(), this);
        return false;
    } catch (const RecordRefused &e) {
        Messages::showMessage(e.text(), this);
        return false;
    }

    const QString name = nameField()->text();
    if (insert) {
        // The new node becomes current, which fires TrVwChange: the saved record is re-read and
        // the code edit disabled.
        QTreeWidgetItem *node = addNode(rootNode(), code, nodeText(code, name));
        TrVw->setCurrentItem(node);
    } else if (QTreeWidgetItem *node = findNode(code)) {
        // A code missing from the tree leaves the tree unchanged.
        node->setText(0, nodeText(code.trimmed(), name.trimmed()));
    }
    codeEdit->setEnabled(false);
    return true;
}

void TRecordsForm::TbDeleteClick()
{
    QTreeWidgetItem *node = TrVw->currentItem();
    const QString code = nodeCode(node);
    // Nothing is deleted when there is no node or when the root is selected, since both give an
    // empty code.
    if (code.isEmpty())
        return;
    const int answer = Messages::messageBox(
        QStringLiteral("是否真的删除【") + node->text(0) + QStringLiteral("】数据？"),
        QStringLiteral("确认"), Messages::MbYesNo, Messages::IconQuestion, this);
    // Only a No answer cancels; any other answer deletes.
    if (answer == Messages::IdNo)
        return;
    m_book.remove(code);
    delete node; // the tree selects another node and shows it
    // This shows whichever node is current after the deletion; with no current node it returns at
    // once.
    TrVwChange();
}

void TRecordsForm::TbQueryClick()
{
    // Tables without query support ignore the command.
    if (!m_table.query)
        return;
    QString condition, order;
    if (!runQueryDialog(condition, order) || condition.isEmpty())
        return;
    // The query runs before any state changes, so a failing statement leaves the old tree and the
    // stored query in place.
    const QVector<RecordNode> rows = m_book.query(condition, order);
    QueryCondition = condition;
    QueryOrder = order;
    TrVw->clear();
    QTreeWidgetItem *root = addNode(nullptr, QString(), m_table.queryRoot);
    TrVw->setCurrentItem(root);
    for (const RecordNode &r : rows)
        addNode(root, r.code, r.code.trimmed() + m_table.queryNodeSeparator + r.name.trimmed());
    root->setExpanded(true);
}

// The full list comes back, but the stored query stays unless refreshClearsQuery is set, so
// printing can still print the query's records.
void TRecordsForm::TbRefreshClick()
{
    buildTree();
    if (m_table.refreshClearsQuery) {
        QueryCondition.clear();
        QueryOrder.clear();
    }
}

void TRecordsForm::TbOptionClick()
{
    runOptionsDialog();
}

bool TRecordsForm::runQueryDialog(QString &condition, QString &order)
{
    TFrmPubQuery dialog(this);
    dialog.SetConnection(m_conn);
    dialog.SetModuleName(m_table.moduleName);
    for (int i = 0; i < Captions.size(); ++i)
        dialog.AddField(Captions.at(i), FieldNames.at(i), FieldTypes.at(i));
    // The dialog's result is not checked; an empty condition counts as cancelled.
    Modal::exec(dialog);
    condition = dialog.GetCondition();
    order = dialog.GetOrder();
    return !condition.isEmpty();
}

void TRecordsForm::runOptionsDialog()
{
    TFrmPubOption dialog(this);
    dialog.SetModuleName(m_table.moduleName);
    for (int i = 0; i < Captions.size(); ++i)
        dialog.AddField(Captions.at(i), FieldNames.at(i), FieldTypes.at(i));
    Modal::exec(dialog);
}

RecordsPrint TRecordsForm::printList()
{
    // The print date comes from the server or from the local clock, as the table's printDate
    // setting chooses.
    const QDate date = m_table.printDate == RecordsTable::PrintDate::Server
                           ? GetServerDate(m_conn).date()
                           : QDate::currentDate();
    return m_book.printList(QueryCondition, QueryOrder,
                            RecordBook::hiddenColumns(m_table.moduleName, Captions), date);
}

void TRecordsForm::PrintReport(bool preview)
{
    const RecordsPrint list = printList();
    // The hidden grid holds the list as the report window reads it.
    Grid->clear();
    // This rebuilds the hidden grid: row 0 holds the captions, the data follows from row 1, and
    // widths match printList's.
    Grid->setColumnCount(int(list.captions.size()));
    Grid->setRowCount(int(list.rows.size()) + 1);
    for (int c = 0; c < list.captions.size(); ++c) {
        Grid->setItem(0, c, new QTableWidgetItem(list.captions.at(c)));
        Grid->setColumnWidth(c, list.widths.at(c));
        for (int r = 0; r < list.rows.size(); ++r)
            Grid->setItem(r + 1, c, new QTableWidgetItem(list.rows.at(r).value(c)));
    }
    printRecordsList(list, preview, this);
}

void TRecordsForm::TbHelpClick()
{
    RopWin1->Lines = m_table.helpLines;
    RopWin1->Execute();
}

void TRecordsForm::TbExitClick()
{
    // The question is asked only when the table sets one; any answer but No closes the window.
    if (!m_table.exitQuestion.isEmpty() &&
        Messages::messageBox(m_table.exitQuestion, m_table.exitCaption, Messages::MbYesNo,
                             Messages::IconQuestion, this) == Messages::IdNo)
        return;
    close();
}

void TRecordsForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_shown makes FormShow run on the first show only, not each time the window is shown again.
    if (!m_shown) {
        m_shown = true;
        guarded([this] { FormShow(); });
    }
}

void TRecordsForm::FormShow()
{
    // The client places module windows at the top left of its work area.
    writeLog(m_table.openLog);
}

void TRecordsForm::closeEvent(QCloseEvent *event)
{
    // This is guarded, so a failed log write shows a message and the close still goes on.
    if (!m_table.closeLog.isEmpty())
        guarded([this] { writeLog(m_table.closeLog); });
    QWidget::closeEvent(event);
}

void TRecordsForm::writeLog(const QString &content)
{
    WriteWorkLog(m_conn, m_operatorCode, m_table.logModule, content);
}

bool TRecordsForm::FormKeyDown(int key)
{
    // Keys outside the table's set are left to other handlers.
    if (!m_table.keys.contains(key))
        return false;
    switch (key) {
    case Qt::Key_Escape:
        TbExitClick();
        return true;
    case Qt::Key_F1:
        TbHelpClick();
        return true;
    case Qt::Key_F2:
        TbSaveClick();
        return true;
    case Qt::Key_F3:
        TbDeleteClick();
        return true;
    case Qt::Key_F4:
        TbAddClick();
        return true;
    case Qt::Key_F5:
        TbQueryClick();
        return true;
    case Qt::Key_F6:
        TbRefreshClick();
        return true;
    case Qt::Key_F8:
        TbPreviewClick();
        return true;
    case Qt::Key_F9:
        TbPrintClick();
        return true;
    default:
        return false;
    }
}

bool TRecordsForm::event(QEvent *event)
{
    // The window's keys come before any shortcut of the host (the client's F1 help).
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Accepting the override makes Qt deliver the key to the window as a key press instead of
        // firing the host's shortcut; the same modifier rule as in KeyPreview applies.
        if (!(key->modifiers() & ~Qt::KeypadModifier) && m_table.keys.contains(key->key())) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void TRecordsForm::guarded(const std::function<void()> &command)
{
    // WidthError is caught first for its own message; other standard exceptions show as errors,
    // and anything else propagates.
    try {
        command();
    } catch (const WidthError &e) {
        Messages::showMessage(e.message(), this);
    } catch (const std::exception &e) {
        Messages::showError(QString::fromUtf8(e.what()), this);
    }
}
