/*
 * Shows the permission codes of tbQx as a tree in the records frame and sends the add, save,
 * delete and export buttons to PermBook. The tree loads lazily. A code with children gets a
 * placeholder child so it shows an expander, and its first expansion replaces that placeholder
 * with the real level below. In the query view no level is loaded, so the tree stays as the query
 * left it. After an insert or a delete the tree is patched in place through findCode rather than
 * rebuilt, and TrVwChange re-reads the selected code so the fields match the stored row.
 */
#include "TPermbookform.h"

#include "Messages.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// The text of the dummy child under a code whose level is not loaded yet.
const QString placeholder = QStringLiteral("null");

bool isPlaceholder(const QTreeWidgetItem *node)
{
    // The empty code is checked as well as the text, so a node is taken for the placeholder only
    // when both match.
    return node && node->text(0) == placeholder && TRecordsForm::nodeCode(node).isEmpty();
}

} // namespace

const RecordsTable &TPermbookform::records()
{
    // A function-local static, so every window of this class shares one table, built on first use.
    static const RecordsTable t{
        .className = "TPermbookform",
        .caption = "权限档案管理",
        // Also names the column options, "Software\Zorrel\PubOption\权限".
        .moduleName = "权限",
        .logModule = PermBook::logModule,
        .openLog = "进入权限档案模块",
        .closeLog = "退出权限档案模块",
        .treeHeading = "权限编码和名称",
        .fieldHeading = "权限内容",
        .root = "所有权限",
        .queryRoot = "查询权限",
        .nodeSeparator = "  ",
        .codeField = "f_Qxbm",
        .nameField = "f_Qxmc",
        .table = "tbQx",
        .listAll = "select * from tbQx where f_jb=1 order by f_Qxbm",
        .selectOne = "select * from tbQx where f_Qxbm=?",
        .codeExists = {},
        // Enter moves on only from the code field; Up and Down move between the fields.
        .fields = {{"EdtQxbm", "权限编码:", "f_Qxbm", 15, RecordsField::Code},
                   {"EdtQxmc", "权限名称:", "f_Qxmc", 40, RecordsField::Name,
                    FieldKeys::Enter::Ignore}},
        .fieldNote = {},
        .columns = {{"权限编码", "f_Qxbm", 0}, {"权限名称", "f_Qxmc", 0}},
        .keys = recordsKeysFull(),
        .exitQuestion = "是否真的退出该模块？",
        .exitCaption = "确认退出",
        .proposal = RecordsTable::Proposal::SameLength,
        .query = true,
        .refreshClearsQuery = false,
        .querySelect = "select f_Qxbm,f_Qxmc from tbQx",
        .queryGroup = " Group by f_Qxbm,f_Qxmc",
        .queryNodeSeparator = " ",
        .printTitle = "权  限  档  案",
        .printDate = RecordsTable::PrintDate::Workstation,
        .fullReport = true,
        .reportMode = 1,
        .helpLines = {"", "    快捷键：                  ", "",
                      "=================================================", "",
                      "        F1    帮助            ", "        F4    增加权限案    ",
                      "        F2    保存权限档案    ", "        F3    删除权限档案    ",
                      "        F5    查询权限档案    ", "        F6    刷新            ",
                      "        F8    打印预览        ", "        F9    打印            ",
                      "        ESC   关闭            "},
    };
    return t;
}

TPermbookform::TPermbookform(Connection &conn, const QString &operatorCode, QWidget *parent)
    : TRecordsForm(records(), conn, operatorCode, parent), m_perm(conn)
{
    Tboutput = new QAction(QStringLiteral("输出"), this);
    Tboutput->setObjectName(QStringLiteral("Tboutput"));
    const QList<QAction *> bar = Toolbar->actions();
    // The export action goes right after the print action. When print is the last action, value()
    // gives nullptr and insertAction appends at the end.
    Toolbar->insertAction(bar.value(bar.indexOf(TbPrint) + 1), Tboutput);
    connect(Tboutput, &QAction::triggered, this, [this] { guarded([this] { TboutputClick(); }); });

    // Sorting on column 0 places nodes that TbAddShow adds one by one in code order without a
    // reload.
    TrVw->setSortingEnabled(true);
    TrVw->sortByColumn(0, Qt::AscendingOrder);
    // Every expansion goes through TrVwExpanding, which loads the children the first time only.
    connect(TrVw, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *node) { guarded([this, node] { TrVwExpanding(node); }); });

    EdtQxbm = edit("EdtQxbm");
    EdtQxmc = edit("EdtQxmc");
    for (QLineEdit *e : {EdtQxbm, EdtQxmc})
        e->setStyleSheet(e->styleSheet() + QStringLiteral(" QLineEdit { color: navy; }"));
    // The export box goes in the row below the last field, spans both columns and takes the
    // stretch, so it fills the height that is left. It stays hidden until TboutputClick.
    const int row = fieldLayout()->rowCount() - 1;
    EdtOutput = new QPlainTextEdit(EdtQxmc->parentWidget());
    EdtOutput->setObjectName(QStringLiteral("EdtOutput"));
    EdtOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    EdtOutput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EdtOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EdtOutput->hide();
    fieldLayout()->addWidget(EdtOutput, row + 1, 0, 1, 2);
    fieldLayout()->setRowStretch(row + 1, 1);

    // A mouse press anywhere on the fields panel expands the whole tree; see eventFilter.
    PnlFields->installEventFilter(this);
    FormCreate();
}

bool TPermbookform::queryView() const
{
    const QTreeWidgetItem *root = rootNode();
    // The query view is recognised only by the root node's text, which equals the table's
    // queryRoot caption.
    return root && root->text(0) == m_table.queryRoot;
}

void TPermbookform::addCodeNode(QTreeWidgetItem *parent, const PermBook::Code &c)
{
    QTreeWidgetItem *node = addNode(parent, c.code, nodeText(c.code, c.name));
    // A code with children shows its expander before they are loaded.
    if (c.leaf == 0)
        addNode(node, QString(), placeholder);
}

void TPermbookform::Showtrvw()
{
    // In the query view no level-1 codes are added under the root.
    if (queryView())
        return;
    for (const PermBook::Code &c : m_perm.topLevel())
        addCodeNode(rootNode(), c);
}

void TPermbookform::TrVwExpanding(QTreeWidgetItem *node)
{
    // Expanding a node also makes it the current one.
    TrVw->setCurrentItem(node);
    const QString code = nodeCode(node);
    // The root, which has no code, and every node of the query view load nothing.
    if (code.isEmpty() || queryView())
        return;
    if (node->childCount() > 0 && !isPlaceholder(node->child(0)))
        return; // loaded already
    // A node with no children at all, such as an expanded leaf, skips the removal and asks
    // PermBook for its children directly.
    if (node->childCount() > 0)
        delete node->takeChild(0);
    for (const PermBook::Code &c : m_perm.children(code))
        addCodeNode(node, c);
}

QTreeWidgetItem *TPermbookform::findCode(const QString &code) const
{
    if (code.isEmpty())
        return nullptr;
    // A pre-order walk over the nodes present in the tree, so codes of levels not loaded yet are
    // never found. The match ignores case.
    for (QTreeWidgetItemIterator it(TrVw); *it; ++it)
        if (nodeCode(*it).compare(code, Qt::CaseInsensitive) == 0)
            return *it;
    return nullptr;
}

void TPermbookform::TrVwChange()
{
    QTreeWidgetItem *node = TrVw->currentItem();
    if (!node)
        return;
    // Once a node is selected, the code of an existing entry can no longer be edited; only its
    // name can.
    EdtQxbm->setEnabled(false);
    const QString code = nodeCode(node);
    // The root and the placeholder have no code, so they just clear the fields.
    if (code.isEmpty()) {
        clearFields();
        return;
    }
    const auto record = m_perm.read(code);
    // A code missing from tbQx is reported and its node is dropped from the tree.
    if (!record) {
        Messages::messageBox(QStringLiteral("该权限已被网络用户!"), QStringLiteral("提示"),
                             Messages::MbOk, Messages::IconInformation, this);
        delete node; // deleted at another workstation
        return;
    }
    EdtQxbm->setText(record->code);
    EdtQxmc->setText(record->name);
    // A code that has gained children since its node was added gets the placeholder now, so it can
    // be expanded.
    if (!queryView() && node->childCount() == 0 && record->leaf == 0)
        addNode(node, QString(), placeholder);
}

void TPermbookform::propose()
{
    // The proposal is derived from what the code field holds. After an add, that is the code just
    // saved.
    EdtQxbm->setText(RecordBook::proposeCode(EdtQxbm->text()));
    clearForAdd();
    EdtQxbm->setEnabled(true);
    EdtQxbm->setFocus();
    EdtQxbm->selectAll();
}

void TPermbookform::TbAddClick()
{
    if (queryView())
        return;
    // Outside add mode, F4 only starts adding, with a proposed code.
    if (!addMode()) {
        propose();
        return;
    }
    // In add mode F4 first saves the typed code, then proposes the next one.
    if (!SaveDan(true))
        return;
    // The saved code is read before propose rewrites the field. TbAddShow places it, and the field
    // is reset to it so that the next proposal follows from it.
    const QString code = EdtQxbm->text().trimmed();
    TbAddShow(code);
    EdtQxbm->setText(code);
    propose();
}

void TPermbookform::TbSaveClick()
{
    // Outside add mode, Save renames the selected code.
    if (!addMode()) {
        SaveDan(false);
        return;
    }
    // The add-mode save passes the operator, so this insert writes its log row in the same
    // transaction.
    if (saveInsert(m_operatorCode))
        TbAddShow(EdtQxbm->text().trimmed());
}

// Always answers false, so a check can return refuse(...) directly.
bool TPermbookform::refuse(const QString &text, QLineEdit *field)
{
    Messages::messageBox(text, QStringLiteral("提示"), Messages::MbOk, Messages::IconInformation,
                         this);
    field->setFocus();
    field->selectAll();
    return false;
}

bool TPermbookform::saveInsert(const std::optional<QString> &logOperator)
{
    // The first refusal of checkInsert decides which field gets the focus, and nothing is
    // inserted.
    if (const auto refusal = m_perm.checkInsert(EdtQxbm->text(), EdtQxmc->text()))
        return refuse(refusal->message,
                      refusal->field == PermBook::Field::Code ? EdtQxbm : EdtQxmc);
    m_perm.insert(EdtQxbm->text(), EdtQxmc->text(), logOperator);
    return true;
}

bool TPermbookform::SaveDan(bool insert)
{
    if (insert)
        return saveInsert(std::nullopt);
    const QString code = EdtQxbm->text().trimmed();
    // An empty code field saves nothing and shows no message.
    if (code.isEmpty())
        return false;
    if (EdtQxmc->text().trimmed().isEmpty())
        return refuse(QStringLiteral("该权限名称不能为空!"), EdtQxmc);
    // A code deleted meanwhile makes rename answer false, and the tree is left as it is.
    if (!m_perm.rename(code, EdtQxmc->text()))
        return false;
    // Only a node present in the tree can be relabelled, and its text uses the trimmed name.
    if (QTreeWidgetItem *node = findCode(code))
        node->setText(0, nodeText(code, EdtQxmc->text().trimmed()));
    return true;
}

void TPermbookform::TbAddShow(const QString &code)
{
    const auto record = m_perm.read(code);
    if (!record)
        return;
    const QString parentCode = m_perm.parentOf(record->code);
    // A level-1 code has no parent and goes to the else branch. A parent that is not in the tree
    // leaves the tree unchanged, though TrVwChange still shows the current node.
    if (!parentCode.isEmpty()) {
        if (QTreeWidgetItem *parent = findCode(parentCode)) {
            // The parent was a leaf. The placeholder and the collapse make the expansion below
            // load its level, the new code included.
            if (parent->childCount() == 0) {
                addNode(parent, QString(), placeholder);
                parent->setExpanded(false);
            } else if (!isPlaceholder(parent->child(0))) {
                // The parent's level is loaded already, so the new code is added to it directly.
                addNode(parent, record->code, nodeText(record->code, record->name));
            } else {
                // The parent's level is not loaded. Collapsing it first makes the expansion below
                // count as one even if the parent was open, so the level loads.
                parent->setExpanded(false);
            }
            parent->setExpanded(true); // loads its level when not loaded yet
            // The node is looked up again because the loading has made new items.
            if (QTreeWidgetItem *node = findCode(record->code))
                TrVw->setCurrentItem(node);
        }
    } else {
        // A level-1 code goes straight under the root, and the sorting puts it in order.
        TrVw->setCurrentItem(
            addNode(rootNode(), record->code, nodeText(record->code, record->name)));
    }
    // The fields are refreshed from the stored row of whatever node is current now.
    TrVwChange();
}

void TPermbookform::TbDeleteClick()
{
    QTreeWidgetItem *node = TrVw->currentItem();
    if (!node || node == rootNode())
        return;
    // The code of the node the user confirms, never what the code field holds in add mode.
    const QString code = nodeCode(node);
    if (code.isEmpty())
        return;
    if (Messages::messageBox(QStringLiteral("是否真的删除【") + node->text(0) +
                                 QStringLiteral("】数据？"),
                             QStringLiteral("确认删除"), Messages::MbYesNo, Messages::IconQuestion,
                             this) == Messages::IdNo)
        return;
    // The row is re-read after the confirmation, so the leaf flag checked is the stored one, not
    // what the tree showed.
    const auto record = m_perm.read(code);
    if (!record)
        return;
    if (record->leaf == 0) {
        Messages::messageBox(PermBook::hasChildrenText(), QStringLiteral("提示"), Messages::MbOk,
                             Messages::IconInformation, this);
        return;
    }
    // remove answers false when the code is gone or has gained children, and the tree is then kept
    // as it is.
    if (!m_perm.remove(code, m_operatorCode))
        return;
    QTreeWidgetItem *parent = node->parent();
    delete node;
    // A parent left without children is a leaf again: no expander.
    if (parent && parent != rootNode() && parent->childCount() == 0)
        parent->setExpanded(false);
    // The fields follow whatever node is current after the deletion.
    TrVwChange();
}

void TPermbookform::TbRefreshClick()
{
    TRecordsForm::TbRefreshClick();
    // After the frame's own refresh, the export text is hidden again.
    EdtOutput->hide();
}

void TPermbookform::TboutputClick()
{
    EdtOutput->clear();
    // The statements go one per line, and the whole text is selected once it is shown.
    EdtOutput->setPlainText(m_perm.exportStatements().join(QLatin1Char('\n')));
    EdtOutput->show();
    EdtOutput->setFocus();
    EdtOutput->selectAll();
}

void TPermbookform::FlatPanel4Click()
{
    // Each expansion loads the level below it.
    const std::function<void(QTreeWidgetItem *)> expand = [&](QTreeWidgetItem *node) {
        // TrVwExpanding loads a level while handling the expansion signal, so childCount already
        // counts the loaded children when the loop runs, and the walk reaches every code. Each
        // expansion also selects its node.
        node->setExpanded(true);
        for (int i = 0; i < node->childCount(); ++i)
            expand(node->child(i));
    };
    // The walk starts at the first top-level item, the root.
    if (QTreeWidgetItem *first = TrVw->topLevelItem(0))
        expand(first);
}

bool TPermbookform::eventFilter(QObject *watched, QEvent *event)
{
    // The press still goes on to the base filter afterwards.
    if (watched == PnlFields && event->type() == QEvent::MouseButtonPress)
        guarded([this] { FlatPanel4Click(); });
    return TRecordsForm::eventFilter(watched, event);
}
