#pragma once

#include "StaffBook.h"

#include <QWidget>
#include <functional>

class Connection;
class QAction;
class QSplitter;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TXTreeView;

// The staff window "人员分工": staff members under their type, added and edited through
// the staff record dialog, deleted with their staff-permission rows, passwords cleared;
// for the selected member the tree of all permission codes with tri-state checks. Ticks
// are neither loaded nor stored. The window deletes itself when closed.
class TStaffrightsform : public QWidget
{
    Q_OBJECT
public:
    TStaffrightsform(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr);

    // Data kept with the nodes of both trees.
    static constexpr int CodeRole = Qt::UserRole;      // the record's code
    static constexpr int ImageRole = Qt::UserRole + 1; // the node's image index

    void TbAddClick();
    void MnuAddClick() { TbAddClick(); }
    void TbEditClick();
    void TbDeleteClick();
    void MnuClearClick();
    void TbExitClick();
    void TvZyChange();
    void TvQxStateClick(int CheckState, QTreeWidgetItem *Node);
    void MnuExpendClick();
    void MnuUnExpendClick();
    void MnuSelectedClick();
    void MnuUnSelectedClick();
    void ShowQxTree();

    // The node of a staff type (image index = type), or null.
    QTreeWidgetItem *typeNode(int type) const;
    // The selected member node, or null when no member is selected.
    QTreeWidgetItem *selectedMember() const;

    QToolBar *ToolBar;
    QAction *TbSave, *TbEdit, *TbAdd, *TbDelete, *TbRefresh, *TbExit;
    QSplitter *Splitter;
    QTreeWidget *TvZy;
    TXTreeView *TvQx;
    QAction *MnuAdd, *MnuDelete, *MnuClear;
    QAction *MnuExpend, *MnuUnExpend, *MnuSelected, *MnuUnSelected;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void AddQxNodes(QTreeWidgetItem *node, int level, const QString &prefix);
    void SetChildrenState(QTreeWidgetItem *node);
    void UpdateParentState(QTreeWidgetItem *node);
    QTreeWidgetItem *addMember(const QString &code, const QString &name, int type);
    void guarded(const std::function<void()> &command);

    Connection &m_conn;
    QString m_operatorCode;
    StaffBook m_book;
    bool m_shown = false;
};
