#pragma once

#include "Connection.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

// The picker protocol shared by the material, process-step and staff pickers: the caller
// hands over the connection, lets the picker test what the user typed (CheckInput), shows
// the picker only when the test found candidates, and reads the choice (GetSelected).
// Each picker kind describes its table in a PubSelectTable and keeps one PubSelectState.

// Which typed text a mode searches by, and which stored filter it sets.
enum class PubSelectBy
{
    Code,
    Mnemonic,
    Name
};

// One search mode of a picker. Statements take the pattern as their first bound value and,
// for the staff picker, the staff type as their second.
struct PubSelectMode
{
    PubSelectBy by = PubSelectBy::Code;
    bool contains = false; // the text may stand anywhere, not only at the start
    QString candidates;    // does any row match? (CheckInput)
    QString list;          // the rows the picker lists: code, [mnemonic,] name (FormShow)
};

// Everything that tells one picker kind from another: statements, texts and sizes.
struct PubSelectTable
{
    QVector<PubSelectMode> modes; // indexed by the mode number the callers pass
    QString exactCode;            // does the typed code exist exactly?
    QString nameOfCode;           // the name of a code
    QString mnemonicOfCode;       // the mnemonic of a code (empty: the picker has none)
    bool byStaffType = false;     // every statement is limited to the stored staff type

    QString className;   // object name of the form
    QSize clientSize;    // client area of the form
    QString caption;     // title bar
    QStringList hCol;    // grid captions, one per column
    QVector<int> widths; // grid column widths
};

// Module-wide state of one picker kind. Each picker unit holds one instance at namespace
// scope; every plug-in links its own copy of the pickers, so each plug-in has its own.
struct PubSelectState
{
    Connection *conn = nullptr;
    int staffType = 0;
    int mode = 0;
    QString codeFilter;
    QString mnemonicFilter;
    QString nameFilter;
    QString chosenCode;
    QString chosenMnemonic;
    QString chosenName;
};

// The database side of a picker, apart from its window.
class PubSelectLookup
{
public:
    PubSelectLookup(const PubSelectTable &table, PubSelectState &state)
        : m_table(table), m_state(state)
    {
    }

    // Answers 0 no row matches (variables emptied), 1 candidates (the filter of the mode is
    // stored; show the picker), 2 the typed code exists exactly (code mode only; mnemonic
    // and name filled). Trailing blanks of a typed code or mnemonic are dropped.
    int checkInput(QString &code, QString &mnemonic, QString &name, int mode);
    // The rows the stored mode and filter select, each as code, [mnemonic,] name.
    QVector<QStringList> rows();
    // Name and mnemonic of a code; empty when there is no such row.
    QString nameOf(const QString &code);
    QString mnemonicOf(const QString &code);

    // 1 with the chosen row copied into the variables, or 0 leaving them as they are.
    int getSelected(QString &code, QString &mnemonic, QString &name) const;
    void choose(const QString &code, const QString &mnemonic, const QString &name);
    void clearChoice();

    PubSelectState &state() { return m_state; }
    const PubSelectTable &table() const { return m_table; }

private:
    Connection &conn() const;
    QVariantList values(const QVariant &first) const;
    QString pattern(const PubSelectMode &mode, const QString &text) const;
    bool exists(const QString &sql, const QVariant &value);
    QString firstField(const QString &sql, const QString &code);

    const PubSelectTable &m_table;
    PubSelectState &m_state;
};
