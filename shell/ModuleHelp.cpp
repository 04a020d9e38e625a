/*
 * Maps a module window's class name to the help page and anchor that covers it. The table is built
 * on the first call with every key in upper case, and each lookup upper-cases its argument, so
 * "TStockslipForm" and "tstockslipform" both find "slips.html#keys". Several window classes share
 * one anchor, such as the four slip-entry windows.
 */
#include "ModuleHelp.h"

#include <QHash>

QString moduleHelpPage(const QString &formClass)
{
    // A function-local static set up by a lambda, so C++ builds the table exactly once, even if
    // the first calls race.
    static const QHash<QString, QString> pages = [] {
        const QString slips = QStringLiteral("slips.html#keys");
        const QString opening = QStringLiteral("slips.html#opening");
        const QString lines = QStringLiteral("queries.html#lines");
        const QString totals = QStringLiteral("queries.html#totals");
        QHash<QString, QString> h;
        // Names written in mixed case are upper-cased before insertion so they match the
        // upper-cased lookup at the end; names written directly are already upper case.
        for (const char *c : {"TStockslipForm", "TWorkslipForm", "TDrawslipForm", "TBackslipForm"})
            h.insert(QString::fromLatin1(c).toUpper(), slips);
        h.insert(QStringLiteral("TSWAPSLIPFORM"), QStringLiteral("slips.html#swap"));
        h.insert(QStringLiteral("TSTOREOPENINGFORM"), opening);
        h.insert(QStringLiteral("TSTAFFOPENINGFORM"), opening);
        for (const char *c : {"TStocklinesForm", "TWorklinesForm", "TDrawlinesForm", "TBacklinesForm"})
            h.insert(QString::fromLatin1(c).toUpper(), lines);
        for (const char *c :
             {"TMatdaycountForm", "TMatdayweightForm", "TMatmonthcountForm", "TMatmonthweightForm",
              "TStaffdaycountForm", "TStaffdayweightForm", "TStaffmonthcountForm",
              "TStaffmonthweightForm", "TStaffpayForm", "TStafflossplanForm"})
            h.insert(QString::fromLatin1(c).toUpper(), totals);
        h.insert(QStringLiteral("TSTAFFSETTLEFORM"), QStringLiteral("queries.html#settle"));
        h.insert(QStringLiteral("TWORKLOGVIEWFORM"), QStringLiteral("queries.html#log"));
        h.insert(QStringLiteral("TMATTYPEBOOKFORM"), QStringLiteral("records.html#mattype"));
        h.insert(QStringLiteral("TMATBOOKFORM"), QStringLiteral("records.html#mat"));
        h.insert(QStringLiteral("TSTEPBOOKFORM"), QStringLiteral("records.html#step"));
        h.insert(QStringLiteral("TWAGEGRIDFORM"), QStringLiteral("records.html#wage"));
        h.insert(QStringLiteral("TSTAFFRIGHTSFORM"), QStringLiteral("records.html#staff"));
        h.insert(QStringLiteral("TPERMBOOKFORM"), QStringLiteral("records.html#perm"));
        h.insert(QStringLiteral("TMONTHROLLFORM"), QStringLiteral("monthend.html#roll"));
        return h;
    }();
    // QHash::value returns an empty, default-constructed QString for a class not in the table;
    // callers read that as "no page of its own".
    return pages.value(formClass.toUpper());
}
