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
    double weight = 0;     // processing lines only
    bool qualified = true; // return lines: stored as f_hg 0; false as 1
    bool output = false;   // processing lines: f_jgxz 1 ("产出"); false: input ("投入")
    QString remark;
    QString typeCode; // material type, filled by the save checks and by the withdrawal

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
    // The material type of the last line that is saved: the type a slip's one weight
    // goes under.
    QString lastTypeCode() const
    {
        for (auto it = lines.crbegin(); it != lines.crend(); ++it)
            if (!it->isEmpty())
                return it->typeCode;
        return QString();
    }
};
