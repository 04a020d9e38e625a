#include "MonthFixture.h"

#include "OpeningBook.h"
#include "SlipBook.h"
#include "SlipFixture.h"

#include <stdexcept>

using namespace SlipFixture;

namespace MonthFixture {

QString saveNew(SlipBook &book, Slip s, bool approve)
{
    auto check = book.check(s);
    if (!check.refusal.isEmpty())
        throw SlipRefused(check.refusal);
    book.save(s, check, nullptr, approve, "0001", "0001");
    return s.number;
}

// Loss rates, piece rates and the bonus rate of the settlement: G1 loses a fixed 2%, G2 by
// type (5% for L1); M1 at G1 pays 10 a piece, M3 at G2 pays 4; 5 per gram below plan.
void seedRates(Connection &c)
{
    seed(c);
    c.execute("update tbda_gx set f_shjsff = 1, f_shl = 0.02 where f_gxbm = 'G1'");
    c.execute("update tbda_gx set f_shjsff = 2 where f_gxbm = 'G2'");
    c.execute("insert into tbda_gx_sh (f_gxbm, f_lxbm, f_shl) values ('G2', 'L1', 0.05)");
    c.execute("insert into tbda_wagegrid (f_clbm, f_gxbm, f_gzdj) values ('M1', 'G1', 10)");
    c.execute("insert into tbda_wagegrid (f_clbm, f_gxbm, f_gzdj) values ('M3', 'G2', 4)");
    c.execute("insert into tbSysMsg (f_csmc, f_csz) values ('JB_JFDJ', '5')");
}

// A month of every kind of slip and both openings, all approved; one slip approved and
// withdrawn again leaves its zero rows behind.
void fillMonth(Connection &c)
{
    OpeningBook staff(c, SlipKind::staffOpening());
    Slip so = slip({{"M1", "G1", 2}}, 10);
    staff.save(so, staff.check(so));
    OpeningBook store(c, SlipKind::storeOpening());
    Slip st = slip({{"M1", "G1", 100}}, 500);
    store.save(st, store.check(st));

    SlipBook stock(c, SlipKind::stock()), draw(c, SlipKind::draw()), back(c, SlipKind::back()),
        work(c, SlipKind::work());
    saveNew(stock, slip({{"M1", "G1", 5}}, 50), true);
    saveNew(draw, slip({{"M1", "G1", 3}}, 30), true);
    saveNew(back, slip({{"M1", "G1", 2}, {"M3", "G2", 1}}, 20), true);
    Slip w = slip({{"M1", "G1", 1}, {"M2", "G2", 1}}, 0);
    w.lines[0].weight = 5;
    w.lines[1].weight = 4.8;
    w.lines[1].output = true;
    saveNew(work, w, true);
    // S01 draws M2 that S02 returns, in one entry.
    QVector<Slip> pair{slip({{"M2", "G2", 1}}, 8, "S01"), slip({{"M2", "G1", 1}}, 8, "S02")};
    auto check = SlipPair::check(c, pair);
    if (!check.refusal.isEmpty())
        throw SlipRefused(check.refusal);
    SlipPair::save(c, pair, check, true, "0001", "0001");
    const QString withdrawn = saveNew(draw, slip({{"M3", "G2", 4}}, 9, "S02"), true);
    draw.withdraw(*draw.load(withdrawn));
    draw.remove(*draw.load(withdrawn));
}

ClockOn::ClockOn(Connection &c, const QDate &day) : m_before(Connection::clockShiftDays())
{
    Connection::setClockShiftDays(0);
    Connection::setClockShiftDays(int(c.serverNow().date().daysTo(day)));
}

ClockOn::~ClockOn()
{
    Connection::setClockShiftDays(m_before);
}

QDate periodEnd(Connection &c)
{
    const QString period = c.scalar("select f_csz from tbSysMsg where f_csmc = 'JB_DQNY'").toString();
    return QDate::fromString(period + "01", "yyyyMMdd").addMonths(1).addDays(-1);
}

void fillSplitType(Connection &c)
{
    c.execute("insert into tbzyda (f_zybm, f_zymc, f_zykl, f_zylx) values ('S03', '赵六', '', 2)");
    SlipBook back(c, SlipKind::back());
    Slip s = slip({{"M1", "G1", 1}, {"M2", "G1", 1}}, 6, "S03");
    saveNew(back, s, true);
}

Month::Month(const QString &engine, bool filled)
    : db(engine), c(db.conn()), clock(c, periodEnd(c))
{
    seedRates(c);
    if (filled)
        fillMonth(c);
}

} // namespace MonthFixture
