#pragma once

#include "Connection.h"
#include "PubField.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// What tells one query window from another: title, columns, FROM text, filter, the simple
// condition fields with their pickers, grouping options and the print head line. The frame
// (QueryBuild for the statements, TQueryForm for the window) only iterates it.

// One result column: what the conditions and column-options dialogs see of it (caption, the
// name the statements use, type), its value format and whether the totals row sums it. A
// window's table declares its columns in this form, where `Format` ("S", "N" or a digit
// count) may instead name the system parameter that holds the digit count ("Jb_sljd",
// "Jb_zljd", "Jb_bljd"); QueryBuild::fields reads those when the window builds its columns.
//
// RecordsColumn (the records windows) is not this record: those columns are table columns
// edited in boxes, with no format, totals or grouping.
struct TFieldRec : TPubField
{
    QString Format = QStringLiteral("S");
    int SumFlag = 0;
    // A slip-head value repeated on every line of its slip: the totals row counts it once
    // per value of this column (the slip number), not once per line.
    QString OncePer;
};

enum class QueryFilter
{
    Range,    // DtDate1 .. DtDate2 over a "YYYYMMDD" column
    Period,   // DtDate, the period "YYYYMM" in 帐期
    TimeRange // the log: dates and times over a date-time column
};

enum class QueryPicker
{
    None,
    Material,     // TFrmPubSelectCl
    Step,         // TFrmPubSelectGx
    Staff,        // TFrmPubSelectZy, ordinary staff
    MaterialType, // TFrmPubSelectLx
};

// One box of the simple-condition panel: "field like ?" with the typed text placed by `match`.
struct QueryConditionField
{
    QString box;   // EdtDjh, EdtClbm, ...
    QString label; // "单 据 号："
    QString field; // the column it tests
    LikeMatch match = LikeMatch::Prefix;
    QueryPicker picker = QueryPicker::None;
};

// One grouping option: its grouped columns and the aggregated ones, by caption.
struct QueryGroup
{
    QString caption;
    QStringList grouped;
    QMap<QString, QString> aggregates; // caption -> "Sum" or "Avg"
};

struct QueryTable
{
    QString className; // object name of the window, e.g. TBacklinesForm
    QString title;     // caption and module name
    QString fromText;
    QueryFilter filter = QueryFilter::Range;
    QString dateColumn; // the column the range or period tests
    QString rangeLabel; // e.g. "退料日期：从 "
    QVector<TFieldRec> columns;
    QVector<QueryConditionField> conditions;
    QVector<QueryGroup> groups; // RdoSum1 .. RdoSum3
    bool totals = true;         // the last row is the totals row "合计"
    QString openLog;            // log content on opening; empty: "进入" + title + "模块"
    bool clearLog = false;      // the log window's "清除"
    QString printDateLabel = QStringLiteral("制作时间："); // foot before the server date
};

// Column helpers for the window tables.
inline TFieldRec namedColumn(const QString &caption, const QString &field, int type = 0)
{
    TFieldRec c;
    c.Caption = caption;
    c.FieldName = field;
    c.FieldType = type;
    return c;
}
inline TFieldRec textColumn(const QString &caption)
{
    return namedColumn(caption, caption);
}
inline TFieldRec numberColumn(const QString &caption, const QString &format, bool sum,
                              const QString &oncePer = QString())
{
    TFieldRec c = namedColumn(caption, caption, TPubField::ftNumber);
    c.Format = format;
    c.SumFlag = sum ? 1 : 0;
    c.OncePer = oncePer;
    return c;
}
inline QVector<TFieldRec> textColumns(const QStringList &captions)
{
    QVector<TFieldRec> columns;
    for (const QString &c : captions)
        columns << textColumn(c);
    return columns;
}

// A box of the simple-condition panels of the template, with its label and picker:
// EdtDjh, EdtClbm, EdtGxbm, EdtYgbm, EdtLxbm. It tests `field` with the text placed by `match`.
inline QueryConditionField simpleField(const QString &box, const QString &field, LikeMatch match)
{
    static const QMap<QString, std::pair<QString, QueryPicker>> boxes{
        {QStringLiteral("EdtDjh"), {QStringLiteral("单 据 号："), QueryPicker::None}},
        {QStringLiteral("EdtClbm"), {QStringLiteral("材料编码："), QueryPicker::Material}},
        {QStringLiteral("EdtGxbm"), {QStringLiteral("工序编码："), QueryPicker::Step}},
        {QStringLiteral("EdtYgbm"), {QStringLiteral("员工编码："), QueryPicker::Staff}},
        {QStringLiteral("EdtLxbm"), {QStringLiteral("材料类型编码："), QueryPicker::MaterialType}}};
    const auto b = boxes.value(box);
    return {box, b.first, field, match, b.second};
}

// The simple-condition panel of the slip-line windows: the slip number ends with the typed
// text, the material and step codes begin with theirs.
inline QVector<QueryConditionField> slipLineConditions()
{
    return {simpleField(QStringLiteral("EdtDjh"), QStringLiteral("单据号码"), LikeMatch::Suffix),
            simpleField(QStringLiteral("EdtClbm"), QStringLiteral("材料编码"), LikeMatch::Prefix),
            simpleField(QStringLiteral("EdtGxbm"), QStringLiteral("工序编码"), LikeMatch::Prefix)};
}
