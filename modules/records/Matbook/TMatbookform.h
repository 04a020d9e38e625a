#pragma once

#include <optional>
#include <utility>

#include "RecordsForm.h"

class FieldKeys;

// The materials window "材料档案": the records frame over tbda_cl, with the material-type
// picker on Enter in the type fields and the purity shown with the system's ratio decimals.
class TMatbookform : public TRecordsForm
{
    Q_OBJECT
public:
    TMatbookform(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr);

    static const RecordsTable &records();

    // Enter in the type code or type name: the material-type lookup.
    void EdtLxbmKeyDown();

    QLineEdit *EdtClbm, *EdtClmc, *EdtZjf, *EdtLxbm, *EdtLxmc, *EdtClcd, *EdtBz;

protected:
    QLineEdit *codeField() const override { return EdtClbm; }
    QLineEdit *nameField() const override { return EdtClmc; }
    void showFields(const QVariantMap &row) override;
    void clearFields() override;
    void clearForAdd() override;
    QVariantList insertValues() const override;
    QVariantList updateValues() const override;
    bool checkFields() override;

private:
    static constexpr int MinPurityDecimals = 3;
    double purity() const;
    FieldKeys *m_keys = nullptr;
    // The purity of the record shown as stored, and as its box showed it: the stored value
    // holds while the box still shows that text.
    std::optional<std::pair<double, QString>> m_loadedPurity;
};
