#pragma once

#include "RecordsForm.h"

// The material-types window "材料类型档案": the records frame over tbda_cllx.
class TMattypebookform : public TRecordsForm
{
    Q_OBJECT
public:
    TMattypebookform(Connection &conn, const QString &operatorCode, QWidget *parent = nullptr);

    static const RecordsTable &records();
};
