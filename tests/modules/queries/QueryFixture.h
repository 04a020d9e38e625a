#pragma once

#include "Connection.h"

#include <QString>
#include <QVector>

// The master data and slips the query-window tests read. Materials M1 "戒指" (type L1, purity
// 0.999) and M2 "项链" (L2), steps G1 and G2, operator 0001 "王五" (type 1), staff S01 and
// S02. Of each slip kind ("tl", "ll", "rk", "workslip") four slips:
//   X-0000001 of 2026-12-01, approved, staff S01, head weight 10, lines M1/G1 3 (weight 1.5)
//             and M2/G1 2 (2.5);
//   X-0000002 of 2026-12-05, unapproved, staff S02, weight 4, line M1/G2 5 (4);
//   X-0000003 of 2026-12-10, weight 7, line M2/G2 1 (1);
//   X-0000004 of 2026-12-03, weight 2, no lines.
namespace QueryFixture {

void seedMasterData(Connection &conn);
void seedSlips(Connection &conn, const QString &kind);

int count(Connection &conn, const QString &sql, const QVariantList &values = {});

} // namespace QueryFixture
