#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class Connection;

// The permission codes of tbQx without widgets: digit codes whose prefixes name their
// parents, one code length per level, the "last level" flag of a parent following its
// children, the checks of a new code in their order, inserts and deletes each in one
// transaction with its log row, and the export as INSERT statements.
class PermBook
{
public:
    struct Code
    {
        QString code;
        QString name;
        int level = 0;
        int leaf = 1; // f_Mj: 1 no child codes, 0 has child codes
    };
    enum class Field
    {
        Code,
        Name
    };
    struct Refusal
    {
        QString message;
        Field field = Field::Code;
    };

    explicit PermBook(Connection &conn) : m_conn(conn) {}

    // Codes of level 1, by code.
    QVector<Code> topLevel();
    // The codes one level below `code` that begin with it, by code.
    QVector<Code> children(const QString &code);
    std::optional<Code> read(const QString &code);

    // The checks of a new code and name, in order; the first refusal, or none.
    std::optional<Refusal> checkInsert(const QString &code, const QString &name);
    // The level a new code of this length takes.
    int levelFor(const QString &code);
    // The parent of a code as the levels give it; empty for a code of level 1.
    QString parentOf(const QString &code);

    // Inserts a checked code in one transaction, making its parent a non-leaf; with
    // `operatorCode` given, the log row of the insert goes in the same transaction.
    void insert(const QString &code, const QString &name,
                const std::optional<QString> &operatorCode);
    // Renames a code in one transaction. False when no row has the code any more.
    bool rename(const QString &code, const QString &name);
    // The refusal of deleting a code that has child codes.
    static QString hasChildrenText();
    // Deletes a leaf code in one transaction with its log row; the parent becomes a leaf
    // again when it has no child left. Answers false when the code is gone or has children.
    bool remove(const QString &code, const QString &operatorCode);

    // Every code as an INSERT statement that runs on either engine.
    QStringList exportStatements();

    static const QString logModule;

private:
    int maxLength();
    bool exists(const QString &code);

    Connection &m_conn;
};
