#pragma once

#include "Totals.h"

#include <QString>
#include <QStringList>

// What one kind of slip is: its tables and columns, its movement kind, which totals it
// moves and the texts its window shows. The slip logic (SlipBook) and the slip window
// frame read everything kind-specific from here, so another kind of slip is another
// instance of this table.
struct SlipKind
{
    // Window and log texts.
    QString caption;        // window caption, also the module text of the log row
    QString title;          // the large title over the head
    QString dateLabel;      // label before the date and time boxes
    QString numberLabel;    // label before the slip number
    QString note;           // red note at the top left; empty: none
    QStringList headLabels; // (0,0), (2,0), (4,0), (0,1) of the head grid

    // Tables and columns.
    QString masterTable;       // e.g. tbnote_tlzb
    QString lineTable;         // e.g. tbnote_tlcb
    QString dateColumn;        // master: the slip's own date (f_tlrq)
    QString timeColumn;        // master: time of the slip; empty when the kind keeps none
    QString weightColumn;      // master: the slip's weight; empty when the kind has none
    QString remarkColumn;      // master: the slip's remark
    QString quantityColumn;    // lines: the quantity
    bool hasQualified = false; // lines carry f_hg (0 qualified, 1 not qualified)

    // Saving and totals.
    QString staffMissing;     // refusal when the head's staff code is unknown; empty: no check
    int staffType = 2;        // staff type offered by the head's staff picker
    TotalKind kind = 0;       // movement kind of the slip's amounts
    bool staffTotals = false; // whether the slip moves the staff totals too

    // The return slip: a staff member hands materials back.
    static const SlipKind &back();
};
