#pragma once

#include <optional>
#include <utility>

#include "RecordsForm.h"

// The materials window "材料档案": the records frame over tbda_cl, with the material-type
// picker on Enter in the type fields and the purity shown with the system's ratio decimals.
class TMatbookform : public TRecordsForm
{
    Q_OBJECT
public:
    TMatbookform(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr);

    static const RecordsTable &records();
    // Refusal of a type change while the material has slips in the current period.
    static QString typeChangeRefusedText();

    // Enter in the type code or type name: the material-type lookup.
    void EdtLxbmKeyDown();

protected:
    void showFields(const QVariantMap &row) override;
    void clearFields() override;
    QVariant fieldValue(const RecordsField &field) const override;
    void fieldAction(const RecordsField &) override { EdtLxbmKeyDown(); }
    bool checkFields() override;

private:
    static constexpr int MinPurityDecimals = 3;
    double purity() const;
    QLineEdit *const EdtLxbm, *const EdtLxmc, *const EdtClcd;
    // The purity of the record shown as stored, and as its box showed it: the stored value
    // holds while the box still shows that text.
    std::optional<std::pair<double, QString>> m_loadedPurity;
};
