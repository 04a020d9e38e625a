#pragma once

#include "RecordsForm.h"

class QLabel;

// The material-types window "材料类型档案": the records frame over tbda_cllx.
class TMattypebookform : public TRecordsForm
{
    Q_OBJECT
public:
    TMattypebookform(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr);

    static const RecordsTable &records();

    QLineEdit *EdtLxbm, *EdtLxmc, *EdtBz;
    QLabel *LblNote;

protected:
    QLineEdit *codeField() const override { return EdtLxbm; }
    QLineEdit *nameField() const override { return EdtLxmc; }
    void showFields(const QVariantMap &row) override;
    void clearFields() override;
    void clearForAdd() override;
    QVariantList insertValues() const override;
    QVariantList updateValues() const override;
};
