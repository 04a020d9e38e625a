#pragma once

#include "PubSelectForm.h"

// The staff picker over tbZyda, one staff type at a time: code and name (the password
// column is never read). Modes of CheckInput: 0 code, 1 name (names that contain the text).
class TFrmPubSelectZy : public TFrmPubSelect
{
    Q_OBJECT
public:
    explicit TFrmPubSelectZy(QWidget *owner = nullptr);

    int CheckInput(int StaffType, QString &Code, QString &Name, int Mode);
    int GetSelected(QString &Code, QString &Name) const;
    // The name of a staff member of the staff type of the last CheckInput.
    void GetZymc(const QString &Code, QString &Name);

    static const PubSelectTable &table();
};
