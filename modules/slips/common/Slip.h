#pragma once

#include <QString>
#include <QVector>

// One line of a slip as the window holds it. A line without a material code is not
// saved, but keeps its place: lines are numbered by their position.
struct SlipLine
{
    QString materialCode;
    QString materialMnemonic;
    QString materialName;
    QString stepCode;
    QString stepMnemonic;
    QString stepName;
    double quantity = 0;
    bool qualified = true; // stored as f_hg 0; false as 1
    QString remark;

    bool isEmpty() const { return materialCode.isEmpty(); }
};

// A slip as plain data: the master row's values and its lines, line i being the line
// numbered i + 1.
struct Slip
{
    QString number;
    QString date; // "YYYYMMDD"
    QString time; // "hhmmss"
    QString staffCode;
    QString staffName;
    double weight = 0;
    QString remark;
    QString makerCode;
    QString makerName;
    QString checkerCode; // filled while the slip is approved
    QString checkerName;
    QVector<SlipLine> lines;

    bool isApproved() const { return !checkerCode.trimmed().isEmpty(); }
};
