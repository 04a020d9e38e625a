/*
 * Seeds the query-window test database through `Connection::execute`. `seedMasterData` writes the
 * material types, materials, steps and staff that slips point at, so it goes first; `seedSlips`
 * then writes the same four slip heads and their lines for one slip kind at a time. `count`
 * returns the integer result of a scalar query, for checking what was written.
 */
#include "QueryFixture.h"

namespace QueryFixture {

// Types L1 and L2 have empty remarks. Materials carry their type code and purity. Both steps get
// zero for the loss method, loss rate and wage price. Staff 0001 has type 1 and S01 and S02 type
// 2, all with an empty f_zykl.
void seedMasterData(Connection &conn)
{
    for (const auto &t : {QVariantList{"L1", "黄金", ""}, QVariantList{"L2", "白银", ""}})
        conn.execute("insert into tbda_cllx (f_lxbm,f_lxmc,f_bz) values (?,?,?)", t);
    for (const auto &m : {QVariantList{"M1", "戒指", "JZ", "L1", 0.999, ""},
                          QVariantList{"M2", "项链", "XL", "L2", 0.925, ""}})
        conn.execute("insert into tbda_cl (f_clbm,f_clmc,f_zjf,f_lxbm,f_clcd,f_bz) "
                     "values (?,?,?,?,?,?)",
                     m);
    for (const auto &g : {QVariantList{"G1", "抛光", "PG"}, QVariantList{"G2", "镶嵌", "XQ"}})
        conn.execute("insert into tbda_gx (f_gxbm,f_gxmc,f_zjf,f_shjsff,f_shl,f_gzdj,f_bz) "
                     "values (?,?,?,0,0,0,'')",
                     g);
    for (const auto &s : {QVariantList{"0001", "王五", 1}, QVariantList{"S01", "张三", 2},
                          QVariantList{"S02", "李四", 2}})
        conn.execute("insert into tbzyda (f_zybm,f_zymc,f_zykl,f_zylx) values (?,?,'',?)", s);
}

// `kind` picks the tables tbnote_<kind>zb and tbnote_<kind>cb for "tl", "ll" and "rk"; any other
// text writes the workslip tables.
void seedSlips(Connection &conn, const QString &kind)
{
    struct Line
    {
        QString material, step;
        double quantity, weight;
    };
    struct Head
    {
        QString number, date, staff;
        bool approved;
        double weight;
        QVector<Line> lines;
    };
    // "workslip" gives the prefix "JG" and any other kind is upper-cased: "rk" gives numbers
    // RK1212-0000001 to RK1212-0000004.
    const QString prefix = (kind == "workslip" ? QStringLiteral("JG") : kind.toUpper()) +
                           QStringLiteral("1212-000000");
    // The head weight is written only for tl, ll and rk heads, and the line weight only for
    // workslip lines.
    const QVector<Head> slips{
        {prefix + "1", "20261201", "S01", true, 10, {{"M1", "G1", 3, 1.5}, {"M2", "G1", 2, 2.5}}},
        {prefix + "2", "20261205", "S02", false, 4, {{"M1", "G2", 5, 4}}},
        {prefix + "3", "20261210", "S01", true, 7, {{"M2", "G2", 1, 1}}},
        {prefix + "4", "20261203", "S01", true, 2, {}}};
    for (const Head &h : slips) {
        // These nine values follow the order of `cols`. Every head is in period 202612 and is made
        // by 0001. The staff name is 张三 for S01 and 李四 for anyone else. Unapproved heads get empty
        // approver code and name.
        const QVariantList shared{"202612",
                                  h.number,
                                  h.date,
                                  h.staff,
                                  h.staff == "S01" ? "张三" : "李四",
                                  "0001",
                                  "王五",
                                  h.approved ? "0001" : "",
                                  h.approved ? "王五" : ""};
        const QString cols = "f_zq,f_djhm,f_zdrq,f_jsrbm,f_jsrmc,f_zdrbm,f_zdrmc,f_shrbm,f_shrmc";
        // Column names are built from the kind: "tl" gives f_tlrq, f_tlsj and f_tlbz, with the
        // time fixed at 093000. rk heads have no time column, and workslip heads have neither time
        // nor weight, so their placeholder counts are 12 and 11.
        if (kind == "tl" || kind == "ll")
            conn.execute("insert into tbnote_" + kind + "zb (" + cols + ",f_" + kind + "rq,f_" +
                             kind + "sj,f_clzl,f_" + kind +
                             "bz) values (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                         shared + QVariantList{h.date, "093000", h.weight, "备"});
        else if (kind == "rk")
            conn.execute("insert into tbnote_rkzb (" + cols +
                             ",f_rkrq,f_rkzl,f_rkbz) values (?,?,?,?,?,?,?,?,?,?,?,?)",
                         shared + QVariantList{h.date, h.weight, "备"});
        else
            conn.execute("insert into tbnote_workslipzb (" + cols +
                             ",f_jgrq,f_jgbz) values (?,?,?,?,?,?,?,?,?,?,?)",
                         shared + QVariantList{h.date, "备"});
        // Line numbers start at 1. Workslip lines alternate f_jgxz by index, so the first line
        // gets 0 and the second gets 1. Slip 4 has no lines, so only its head is written.
        for (int n = 0; n < h.lines.size(); ++n) {
            const Line &l = h.lines.at(n);
            const QVariantList key{h.number, n + 1, l.material, l.step};
            if (kind == "tl")
                conn.execute("insert into tbnote_tlcb (f_djhm,f_dnxh,f_clbm,f_gxbm,f_clsl,f_hg,"
                             "f_bz) values (?,?,?,?,?,0,'')",
                             key + QVariantList{l.quantity});
            else if (kind == "ll")
                conn.execute("insert into tbnote_llcb (f_djhm,f_dnxh,f_clbm,f_gxbm,f_clsl,f_bz) "
                             "values (?,?,?,?,?,'')",
                             key + QVariantList{l.quantity});
            else if (kind == "rk")
                conn.execute("insert into tbnote_rkcb (f_djhm,f_dnxh,f_clbm,f_gxbm,f_rksl,f_bz) "
                             "values (?,?,?,?,?,'')",
                             key + QVariantList{l.quantity});
            else
                conn.execute("insert into tbnote_workslipcb (f_djhm,f_dnxh,f_clbm,f_gxbm,f_clsl,"
                             "f_clzl,f_jgxz,f_bz) values (?,?,?,?,?,?,?,'')",
                             key + QVariantList{l.quantity, l.weight, n % 2});
        }
    }
}

// QVariant::toInt yields 0 when the scalar is null or not numeric, so an empty result cannot be
// told apart from a count of zero.
int count(Connection &conn, const QString &sql, const QVariantList &values)
{
    return conn.scalar(sql, values).toInt();
}

} // namespace QueryFixture
