#pragma once

#include "Connection.h"
#include "Slip.h"
#include "SlipBook.h"
#include "SlipKind.h"

// Opening balances of the current accounting period: what one staff member or the
// storeroom holds, added to the opening columns of the month totals. Plain logic on a
// borrowed connection; the opening windows show and forward. Nothing but the totals is
// stored, so saving an entry again adds it again.
class OpeningBook
{
public:
    OpeningBook(Connection &conn, const SlipKind &kind);

    // The checks of a save, in order: the staff code (staff openings), the lines (a line
    // whose material is unknown loses its code and drops out), the server month against
    // the period (storeroom openings). Writes nothing.
    SlipBook::SaveCheck check(Slip &entry);

    // Adds every line's quantity and, once, the entry's weight under the material type of
    // its last line, in one transaction and through the running totals' own path. A row
    // that cannot be updated raises SlipFailure with the kind's text and the engine's
    // message (a lost connection names itself); nothing is left.
    void save(const Slip &entry, const SlipBook::SaveCheck &check);

private:
    Connection &m_conn;
    const SlipKind &m_kind;
};
