#pragma once

#include "PubField.h"

#include <QDialog>

class QAction;
class QListWidget;
class QToolBar;

// The column-options dialog "选项": the user ticks which of a window's columns are shown.
// Its only effect is the module's column options (ColumnOptions), which every window with
// the same module name reads when it shows or prints a result. The calling window creates
// it for one use, calls SetModuleName and AddField (one call per column, in column order),
// shows it through Modal::exec and frees it.
class TFrmPubOption : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmPubOption(QWidget *owner = nullptr);
    ~TFrmPubOption() override;

    void SetModuleName(const QString &Name) { m_moduleName = Name; }
    const QString &ModuleName() const { return m_moduleName; }
    // Appends a column and an unticked item for its caption.
    void AddField(const QString &Caption, const QString &FieldName, int FieldType);
    const TPubFieldList &Fields() const { return m_fields; }

    // "执行": writes the ticks and closes; with nothing ticked it says so and stays open.
    bool SaveOptions();

    QToolBar *ToolBar = nullptr;
    QAction *TbExecute = nullptr;
    QAction *TbSelectAll = nullptr;
    QAction *TbSelectNone = nullptr;
    QAction *TbStyle = nullptr;
    QAction *TbExit = nullptr;
    QListWidget *LvOption = nullptr;

    // Every way of closing passes here: the view style is written.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormShow();
    void FormClose();

    QString m_moduleName;
    TPubFieldList m_fields;
};
