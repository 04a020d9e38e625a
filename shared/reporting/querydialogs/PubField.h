#pragma once

#include <QString>
#include <QVector>

// One column that a window offers to the query-conditions and column-options dialogs:
// the caption the user sees, the column or expression the composed SQL names, and its type.
struct TPubField
{
    enum Type
    {
        ftText = 0,
        ftNumber = 1,
        ftDate = 2
    };

    QString Caption;
    QString FieldName;
    int FieldType = ftText;
};

using TPubFieldList = QVector<TPubField>;

// Position of the first column with exactly this caption, or -1.
inline int FindField(const TPubFieldList &fields, const QString &caption)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).Caption == caption)
            return i;
    return -1;
}
