/*
 * The staff window shows members in a tree grouped under three type nodes and, for the selected
 * member, a three-state tree of permission codes. Every tree item carries an image index in
 * ImageRole (type nodes 0 to 2, members type + 5, permissions 10) and members and permissions
 * carry their code in CodeRole; selection and type are worked out from these values. Member
 * commands go through TFrmStaffrights_Add and StaffBook and log to the work log; the commands that
 * touch the database run inside guarded, which turns an exception into an error message. Clicking
 * a permission pushes its state down to its subtree and up through its parents.
 */
#include "TStaffrightsform.h"

#include "Messages.h"
#include "Modal.h"
#include "PubUnitModule.h"
#include "StaffAccount.h"
#include "TFrmStaffrights_Add.h"
#include "XTreeView.h"

#include <QAction>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString moduleName = QStringLiteral("职员权限");
constexpr int memberImageOffset = 5; // a member's image is its type + 5
// Every permission node, the root included, carries this image, which is above 4 like a member's;
// selectedMember only looks at the staff tree.
constexpr int permissionImage = 10;

// The action is added to the owner's own actions, so a toolbar shows it as a button and a tree
// with ActionsContextMenu shows it in its context menu.
QAction *newAction(QWidget *owner, const char *name, const QString &caption,
                   const QString &hint = QString())
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        a->setToolTip(hint);
    owner->addAction(a);
    return a;
}

int imageOf(const QTreeWidgetItem *node)
{
    return node->data(0, TStaffrightsform::ImageRole).toInt();
}

// Visits the node first, then each subtree in child order.
void forEachNode(QTreeWidgetItem *node, const std::function<void(QTreeWidgetItem *)> &f)
{
    f(node);
    for (int i = 0; i < node->childCount(); ++i)
        forEachNode(node->child(i), f);
}

} // namespace

TStaffrightsform::TStaffrightsform(Connection &conn, const QString &operatorCode, QWidget *parent)
    : QWidget(parent), m_conn(conn), m_operatorCode(operatorCode), m_book(conn)
{
    // Closing the window deletes it, so the caller must not keep a pointer after it closes.
    setAttribute(Qt::WA_DeleteOnClose); // FormClose: the window frees itself
    setWindowTitle(QStringLiteral("人员分工"));
    setFont(QFont(QStringLiteral("宋体"), 9));

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    TbSave = newAction(ToolBar, "TbSave", QStringLiteral("存盘"), QStringLiteral("保存当前修改"));
    TbEdit = newAction(ToolBar, "TbEdit", QStringLiteral("修改"));
    TbAdd = newAction(ToolBar, "TbAdd", QStringLiteral("增加"), QStringLiteral("增加新档案"));
    TbDelete =
        newAction(ToolBar, "TbDelete", QStringLiteral("删除"), QStringLiteral("删除选中档案"));
    TbRefresh = newAction(ToolBar, "TbRefresh", QStringLiteral("刷新"));
    ToolBar->addSeparator();
    TbExit = newAction(ToolBar, "TbExit", QStringLiteral("退出"));

    Splitter = new QSplitter(this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    TvZy = new QTreeWidget(Splitter);
    TvZy->setObjectName(QStringLiteral("TvZy"));
    TvZy->setHeaderHidden(true);
    TvZy->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The three commands added next form the staff tree's right-click menu.
    TvZy->setContextMenuPolicy(Qt::ActionsContextMenu);
    MnuAdd = newAction(TvZy, "MnuAdd", QStringLiteral("增加职员"));
    MnuDelete = newAction(TvZy, "MnuDelete", QStringLiteral("删除职员"));
    MnuClear = newAction(TvZy, "MnuClear", QStringLiteral("清除职员口令"));

    TvQx = new TXTreeView(Splitter);
    TvQx->setObjectName(QStringLiteral("TvQx"));
    // Items carry the state indexes read and set through TXTreeView::StateIndex and SetStateIndex.
    TvQx->setThreeState(true);
    TvQx->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TvQx->setContextMenuPolicy(Qt::ActionsContextMenu);
    MnuExpend = newAction(TvQx, "MnuExpend", QStringLiteral("展开所有的权限"));
    MnuUnExpend = newAction(TvQx, "MnuUnExpend", QStringLiteral("收缩所有的权限"));
    auto *separator = new QAction(TvQx);
    separator->setSeparator(true);
    TvQx->addAction(separator);
    MnuSelected = newAction(TvQx, "MnuSelected", QStringLiteral("选择所有的权限"));
    MnuUnSelected = newAction(TvQx, "MnuUnSelected", QStringLiteral("放弃所有的权限"));
    Splitter->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(Splitter, 1);

    // The three type nodes; image index = staff type.
    const QStringList types = {QStringLiteral("系统管理员"), QStringLiteral("系统操作员"),
                               QStringLiteral("普通员工")};
    // Type nodes are created before any member, as addMember finds its parent among them by image.
    for (int type = 0; type < types.size(); ++type) {
        auto *node = new QTreeWidgetItem(TvZy, {types.at(type)});
        node->setData(0, ImageRole, type);
    }

    // Commands that read or write the database go through guarded; the expand and select commands
    // below only touch the tree.
    connect(TbAdd, &QAction::triggered, this, [this] { guarded([this] { TbAddClick(); }); });
    connect(MnuAdd, &QAction::triggered, this, [this] { guarded([this] { MnuAddClick(); }); });
    connect(TbEdit, &QAction::triggered, this, [this] { guarded([this] { TbEditClick(); }); });
    connect(TbDelete, &QAction::triggered, this, [this] { guarded([this] { TbDeleteClick(); }); });
    connect(MnuDelete, &QAction::triggered, this, [this] { guarded([this] { TbDeleteClick(); }); });
    connect(MnuClear, &QAction::triggered, this, [this] { guarded([this] { MnuClearClick(); }); });
    connect(TbExit, &QAction::triggered, this, &TStaffrightsform::TbExitClick);
    connect(TvZy, &QTreeWidget::currentItemChanged, this,
            [this] { guarded([this] { TvZyChange(); }); });
    connect(TvQx, &TXTreeView::OnStateClick, this, &TStaffrightsform::TvQxStateClick);
    connect(MnuExpend, &QAction::triggered, this, &TStaffrightsform::MnuExpendClick);
    connect(MnuUnExpend, &QAction::triggered, this, &TStaffrightsform::MnuUnExpendClick);
    connect(MnuSelected, &QAction::triggered, this, &TStaffrightsform::MnuSelectedClick);
    connect(MnuUnSelected, &QAction::triggered, this, &TStaffrightsform::MnuUnSelectedClick);
    // "存盘" and "刷新" have no action.
}

void TStaffrightsform::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The members are loaded on the first show only; a later show keeps the tree as it is.
    if (!m_shown) {
        m_shown = true;
        guarded([this] { FormShow(); });
    }
}

void TStaffrightsform::FormShow()
{
    WriteWorkLog(m_conn, m_operatorCode, moduleName, QStringLiteral("进入职员权限模块"));
    // A member whose type has no node is skipped by addMember.
    for (const StaffBook::Member &m : m_book.members())
        addMember(m.code, m.name, m.type);
}

QTreeWidgetItem *TStaffrightsform::typeNode(int type) const
{
    for (int i = 0; i < TvZy->topLevelItemCount(); ++i)
        if (imageOf(TvZy->topLevelItem(i)) == type)
            return TvZy->topLevelItem(i);
    return nullptr;
}

QTreeWidgetItem *TStaffrightsform::selectedMember() const
{
    QTreeWidgetItem *node = TvZy->currentItem();
    // Only members have an image above 4 in the staff tree; a type node gives null.
    return node && imageOf(node) > 4 ? node : nullptr;
}

QTreeWidgetItem *TStaffrightsform::addMember(const QString &code, const QString &name, int type)
{
    // Null when the type is not 0 to 2; the member is then not shown.
    QTreeWidgetItem *parent = typeNode(type);
    if (!parent)
        return nullptr;
    auto *node = new QTreeWidgetItem(parent, {code + QLatin1Char(' ') + name});
    node->setData(0, CodeRole, code);
    node->setData(0, ImageRole, type + memberImageOffset);
    return node;
}

void TStaffrightsform::TbAddClick()
{
    int type = 0;
    // The dialog offers the type of the current node: a type node's image is its type, a member's
    // image minus 5, so a member with image 6 gives type 1.
    if (QTreeWidgetItem *node = TvZy->currentItem()) {
        type = imageOf(node);
        if (type > 4)
            type -= memberImageOffset;
    }
    TFrmStaffrights_Add dialog(this);
    dialog.Prepare(false, QString(), type, m_conn);
    Modal::exec(dialog);
    QString code, name;
    // GetStaff overwrites type with the dialog's choice; a cancelled dialog answers 0 and nothing
    // is added.
    if (dialog.GetStaff(code, name, type) != 1)
        return;
    WriteWorkLog(m_conn, m_operatorCode, moduleName, QStringLiteral("增加职员"));
    if (addMember(code, name, type))
        typeNode(type)->setExpanded(true);
}

void TStaffrightsform::TbEditClick()
{
    QTreeWidgetItem *member = selectedMember();
    if (!member)
        return;
    const QString oldCode = member->data(0, CodeRole).toString();
    TFrmStaffrights_Add dialog(this);
    // The member's image minus 5 gives back its type, e.g. 7 gives 2.
    dialog.Prepare(true, oldCode, imageOf(member) - memberImageOffset, m_conn);
    Modal::exec(dialog);
    QString code, name;
    int type = 0;
    if (dialog.GetStaff(code, name, type) != 1)
        return;
    WriteWorkLog(m_conn, m_operatorCode, moduleName, QStringLiteral("修改职员信息"));
    // The member moves to the node of its (possibly changed) type.
    delete member;
    if (addMember(code, name, type))
        typeNode(type)->setExpanded(true);
}

void TStaffrightsform::TbDeleteClick()
{
    QTreeWidgetItem *member = selectedMember();
    if (!member)
        return;
    const QString code = member->data(0, CodeRole).toString();
    // Codes compare as the database compares them: without regard to letter case.
    if (code.compare(StaffCodeTrimmed(m_operatorCode), Qt::CaseInsensitive) == 0) {
        Messages::showMessage(QStringLiteral("不能删除自己！"), this);
        return;
    }
    if (Messages::messageBox(QStringLiteral("是否真的删除【") + member->text(0) +
                                 QStringLiteral("】数据？"),
                             QStringLiteral("确认"), Messages::MbYesNo, Messages::IconQuestion,
                             this) == Messages::IdNo)
        return;
    try {
        // A database error from the delete ends the command quietly; any other exception reaches
        // guarded.
        m_book.remove(code);
    } catch (const DbError &) {
        return; // rolled back; the member stays
    }
    // Logged and removed from the tree only after the delete went through.
    WriteWorkLog(m_conn, m_operatorCode, moduleName, QStringLiteral("删除职员"));
    delete member;
}

void TStaffrightsform::MnuClearClick()
{
    QTreeWidgetItem *member = selectedMember();
    if (!member)
        return;
    if (Messages::messageBox(QStringLiteral("是否真的清除【") + member->text(0) +
                                 QStringLiteral("】的口令？"),
                             QStringLiteral("确认"), Messages::MbYesNo, Messages::IconQuestion,
                             this) == Messages::IdNo)
        return;
    // The record's password is cleared at once; the tree does not change.
    m_book.clearPassword(member->data(0, CodeRole).toString());
}

void TStaffrightsform::TbExitClick()
{
    close();
}

void TStaffrightsform::TvZyChange()
{
    // A type node or no selection leaves the permission tree empty.
    TvQx->clear();
    if (selectedMember())
        ShowQxTree();
}

void TStaffrightsform::ShowQxTree()
{
    // Every node starts at state 1, the state the clear-all command sets.
    auto *root = new QTreeWidgetItem(TvQx, {QStringLiteral("所有权限")});
    root->setData(0, ImageRole, permissionImage);
    TXTreeView::SetStateIndex(root, 1);
    AddQxNodes(root, 1, QString());
    root->setExpanded(true);
    TvQx->setCurrentItem(root);
}

void TStaffrightsform::AddQxNodes(QTreeWidgetItem *node, int level, const QString &prefix)
{
    // Each level's codes are read with the parent's code as prefix: a level-1 code "01" gets the
    // level-2 codes beginning with "01", and so on until a level returns nothing.
    for (const StaffBook::Permission &p : m_book.permissions(level, prefix)) {
        auto *child = new QTreeWidgetItem(node, {p.code + QLatin1Char(' ') + p.name});
        child->setData(0, CodeRole, p.code);
        child->setData(0, ImageRole, permissionImage);
        TXTreeView::SetStateIndex(child, 1);
        AddQxNodes(child, level + 1, p.code);
        child->setExpanded(true);
    }
}

// State 2 is what the select-all command sets, 1 what the clear-all command sets, and 3 the mixed
// state UpdateParentState gives a parent.
void TStaffrightsform::TvQxStateClick(int CheckState, QTreeWidgetItem *Node)
{
    // A click alternates between unchecked and checked.
    if (CheckState == 3)
        TXTreeView::SetStateIndex(Node, 1);
    // The subtree is set first, so the parents are worked out from the node's final state.
    SetChildrenState(Node);
    UpdateParentState(Node);
}

void TStaffrightsform::SetChildrenState(QTreeWidgetItem *node)
{
    const int state = TXTreeView::StateIndex(node);
    forEachNode(node, [state](QTreeWidgetItem *n) { TXTreeView::SetStateIndex(n, state); });
}

void TStaffrightsform::UpdateParentState(QTreeWidgetItem *node)
{
    QTreeWidgetItem *parent = node->parent();
    if (!parent)
        return;
    // If a parent has children in states 2 and 1 and one of them is clicked to 2, the other still
    // differs, so the parent becomes 3; with all children at 2 it becomes 2.
    const int state = TXTreeView::StateIndex(node);
    bool differs = false;
    for (int i = 0; i < parent->childCount(); ++i)
        differs = differs || TXTreeView::StateIndex(parent->child(i)) != state;
    TXTreeView::SetStateIndex(parent, differs ? 3 : state);
    // Recurses to the root, so every ancestor is worked out again from its children.
    UpdateParentState(parent);
}

void TStaffrightsform::MnuExpendClick()
{
    TvQx->expandAll();
}

void TStaffrightsform::MnuUnExpendClick()
{
    TvQx->collapseAll();
}

void TStaffrightsform::MnuSelectedClick()
{
    // Sets state 2 on every node of every top-level tree, the root included.
    for (int i = 0; i < TvQx->topLevelItemCount(); ++i)
        forEachNode(TvQx->topLevelItem(i),
                    [](QTreeWidgetItem *n) { TXTreeView::SetStateIndex(n, 2); });
}

void TStaffrightsform::MnuUnSelectedClick()
{
    // Sets state 1 on every node, clearing mixed states too.
    for (int i = 0; i < TvQx->topLevelItemCount(); ++i)
        forEachNode(TvQx->topLevelItem(i),
                    [](QTreeWidgetItem *n) { TXTreeView::SetStateIndex(n, 1); });
}

// An exception from the command is shown as an error message and goes no further; the window stays
// open.
void TStaffrightsform::guarded(const std::function<void()> &command)
{
    try {
        command();
    } catch (const std::exception &e) {
        Messages::showError(QString::fromUtf8(e.what()), this);
    }
}
