#include "OpeningBook.h"

#include "PubUnitModule.h"
#include "SlipLocks.h"

OpeningBook::OpeningBook(Connection &conn, const SlipKind &kind) : m_conn(conn), m_kind(kind) {}

SlipBook::SaveCheck OpeningBook::check(Slip &entry)
{
    SlipBook::SaveCheck c;
    if (!m_kind.staffMissing.isEmpty() && !StaffCodeExists(m_conn, entry.staffCode)) {
        c.refusal = m_kind.staffMissing;
        return c;
    }
    SlipBook::checkLines(m_conn, entry, c);
    if (c.refusal.isEmpty())
        SlipBook::checkAmounts(m_kind, entry, c);
    if (!c.refusal.isEmpty())
        return c;
    if (m_kind.checkPeriod) {
        c.date = GetServerDate(m_conn).toString(QStringLiteral("yyyyMMdd"));
        c.period = ReadSysParam(m_conn, QStringLiteral("jb_dqny"), QString());
        if (c.date.left(6) != c.period)
            c.refusal = SlipBook::periodMismatchText();
    }
    return c;
}

void OpeningBook::save(const Slip &entry, const SlipBook::SaveCheck &check)
{
    using Updater = TotalsChanges::Updater;
    TotalsChanges qty, weight;
    for (const SlipLine &line : entry.lines) {
        if (line.isEmpty())
            continue;
        if (m_kind.storeroom)
            qty.addOpening(Updater::MaterialQty, {}, line.materialCode, line.stepCode,
                           line.quantity);
        else // the line's step means nothing for a staff member's holdings
            qty.addOpening(Updater::StaffQty, entry.staffCode, line.materialCode, {},
                           line.quantity);
    }
    if (m_kind.storeroom)
        weight.addOpening(Updater::MaterialWeight, {}, check.typeCode, {}, entry.weight);
    else
        weight.addOpening(Updater::StaffWeight, entry.staffCode, check.typeCode, {}, entry.weight);

    // Sent as the slips send their totals: one upsert per totals table.
    Transaction tran(m_conn);
    // Openings go to the period current now; the month end waits for them or they for it.
    SlipLocks::holdPeriod(m_conn, check.period);
    QString error; // the engine's message, shown with the kind's text as a slip shows it
    if (qty.apply(m_conn, &error, TotalsSending::Batched) != 1)
        throw SlipFailure(m_kind.openingQtyFailure, error);
    if (weight.apply(m_conn, &error, TotalsSending::Batched) != 1)
        throw SlipFailure(m_kind.openingWeightFailure, error);
    tran.commit();
}
