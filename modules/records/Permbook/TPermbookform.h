#pragma once

#include "PermBook.h"
#include "RecordsForm.h"

class QPlainTextEdit;

// The permission-codes window "权限档案管理": the records frame over tbQx, with the tree
// loaded level by level on expanding, new codes checked against the levels, and the
// export of every code as INSERT statements ("输出").
class TPermbookform : public TRecordsForm
{
    Q_OBJECT
public:
    TPermbookform(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr);
    static const RecordsTable &records();

    void TbAddClick() override;
    void TbSaveClick() override;
    void TbDeleteClick() override;
    void TbRefreshClick() override;
    void TrVwChange() override;
    void Showtrvw() override;
    bool SaveDan(bool insert) override;
    void TboutputClick();
    void FlatPanel4Click();
    // Loads the children of a node the first time it is expanded.
    void TrVwExpanding(QTreeWidgetItem *node);
    // Shows a newly saved code in the tree and selects it.
    void TbAddShow(const QString &code);

    // The first node whose code is this one, at any depth.
    QTreeWidgetItem *findCode(const QString &code) const;
    bool queryView() const;

    QLineEdit *EdtQxbm, *EdtQxmc;
    QPlainTextEdit *EdtOutput;
    QAction *Tboutput;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addCodeNode(QTreeWidgetItem *parent, const PermBook::Code &c);
    void propose();
    // Checks and inserts the fields' code; with an operator the log row goes along.
    bool saveInsert(const std::optional<QString> &logOperator);
    bool refuse(const QString &text, QLineEdit *field);

    PermBook m_perm;
};
