#pragma once

#include "Connection.h"
#include "PubQueryBuild.h"

#include <QString>
#include <QStringList>
#include <QVector>

// Saved query schemes: the rows of the condition grid, the complete rows of the sort grid
// and the ticks of the option list under a name, per module, in tb_QueryWay,
// tb_QueryWay_Order and tb_QueryWay_Option, shared by every workstation. Saving and
// deleting run in one transaction that a failure rolls back before the error goes on.

namespace PubQuery {

struct OptionTick
{
    QString FieldName; // the caption
    bool Ticked = false;
};

struct Scheme
{
    QVector<ConditionRow> Rows; // every data row of the condition grid, empty rows too
    QVector<SortRow> Sorts;     // the sort grid's data rows; only complete ones are saved
    QVector<OptionTick> Options;
};

// The module's scheme names, in the order the database returns them.
QStringList ListSchemes(Connection &conn, const QString &module);
bool SchemeExists(Connection &conn, const QString &module, const QString &name);

enum class SaveOutcome
{
    Inserted, // the name was new
    Replaced, // an existing scheme of that name was overwritten
    Exists    // the name exists and overwrite was not asked for: nothing written
};

// Writes the scheme. The name check runs inside the saving transaction, and on
// PostgreSQL the scheme table is locked for it, so two workstations saving the same new
// name do not both insert it: the second one sees Exists.
SaveOutcome SaveScheme(Connection &conn, const QString &module, const QString &name,
                       const Scheme &scheme, bool overwrite);

// Rows as saved: sort rows numbered from 1 again, ticks in saved order.
Scheme ReadScheme(Connection &conn, const QString &module, const QString &name);

void DeleteScheme(Connection &conn, const QString &module, const QString &name);

} // namespace PubQuery
