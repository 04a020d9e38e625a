#pragma once

#include "RecordsForm.h"
#include "StepBook.h"

class QComboBox;
class QMenu;
class TKvStringGrid;

// The process-step window "工序档案": the records frame over tbda_gx with the loss method,
// and for the by-material-type method the loss grid of rates per material type. Add or
// browse state is held by the enabled state of TbDelete. The data work is StepBook's.
class TStepbookform : public TRecordsForm
{
    Q_OBJECT
public:
    TStepbookform(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr);

    static const RecordsTable &records();

    void TbAddClick() override;
    void TbSaveClick() override;
    void TbDeleteClick() override;
    void TbRefreshClick() override;
    void TbExitClick() override;
    // Selection changes alone do not show a step: a click or a key in the tree does.
    void TrVwChange() override {}
    void TrVwClick();
    void TrVwEnter();
    void showtree();
    void clearalltext();
    void showdzgrid();
    void N1Click();
    RecordsPrint printList() override;

    // Controls, named as designed.
    QLineEdit *ed_gxbm, *ed_gxmc, *ed_zjf, *ed_shl, *ed_gzdj, *ed_bz;
    QComboBox *Cob_shjsfs;
    QFrame *PnlDz;
    TKvStringGrid *DzGrid;
    QMenu *PopupMenu1;
    QAction *N1;

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Column 1 of the loss grid takes the width the other two leave.
    void stretchDzGrid();
    // Empties every data cell of the loss grid down to one empty row.
    void emptyGrid();
    void DzGridKeyDown(int &key);
    void DzGridSelectCell(int col);
    void Cob_shjsfsKeyDown(int key);
    bool save(bool insert);
    StepInput input() const;
    QTreeWidgetItem *selectedStep() const;
    QString lossFormat(double value) const;
    void reformat(QLineEdit *edit, int decimals);

    StepBook m_steps;
    QString m_precision = QStringLiteral("2");
};
