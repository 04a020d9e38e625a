#pragma once

#include "ReportGrid.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// A report grid for the report window's tests: `data` rows under the caption row "列0",
// "列1", ...; `cell(row, col)` writes each data cell (rows count from 1).
inline ReportGrid sampleGrid(int data, int cols, const std::function<QString(int, int)> &cell)
{
    QVector<QStringList> rows;
    QStringList captions;
    for (int c = 0; c < cols; ++c)
        captions << QStringLiteral("列%1").arg(c);
    rows << captions;
    for (int i = 1; i <= data; ++i) {
        QStringList row;
        for (int c = 0; c < cols; ++c)
            row << cell(i, c);
        rows << row;
    }
    return ReportGrid(rows, 1);
}
