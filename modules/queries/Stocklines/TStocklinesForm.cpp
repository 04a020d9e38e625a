/*
 * Describes the stock-in slip lines window once: a derived table A that joins each stock-in slip
 * head to its lines and to the material, material type and step records. It also holds a date
 * range on the stock-in date, the grid columns with their formats, the shared slip-line condition
 * boxes and two grouping options. TQueryForm reads this one description for every control it
 * builds and every statement it runs.
 */
#include "TStocklinesForm.h"

const QueryTable &TStocklinesForm::table()
{
    // Built by the lambda on the first call only; every later call, and every window of this
    // class, gets the same object.
    static const QueryTable t = [] {
        QueryTable t;
        t.className = QStringLiteral("TStocklinesForm");
        t.title = QStringLiteral("材料入库明细查询");
        // clang-format off
        t.fromText = QStringLiteral(R"sql( from (select N.f_zq as 帐期,N.f_djhm as 单据号码,N.f_zdrq as 制单日期,N.f_rkrq as 入库日期,N.f_jsrbm as 经手人编码,N.f_jsrmc as 经手人名称, N.f_zdrbm as 制单人编码,N.f_zdrmc as 制单人名称,N.f_shrbm as 审核人编码,N.f_shrmc as 审核人名称,N.f_rkzl as 入库重量,N.f_rkbz as 入库备注, S.f_clbm as 材料编码,C.f_clmc as 材料名称,C.f_zjf as 材料助记符,C.f_lxbm as 材料类型编码,L.f_lxmc as 材料类型名称,C.f_clcd as 材料纯度, C.f_bz as 材料备注,S.f_gxbm as 工序编码,G.f_gxmc as 工序名称,G.f_zjf as 工序助记符,S.f_rksl as 入库数量,S.f_bz as 备注  from tbnote_rkzb N left outer  join tbnote_rkcb S on N.f_djhm=S.f_djhm left outer  join tbda_cl C on S.f_clbm=C.f_clbm left outer  join tbda_cllx L on C.f_lxbm=L.f_lxbm left outer  join tbda_gx G on S.f_gxbm=G.f_gxbm) A )sql");
        // clang-format on
        t.filter = QueryFilter::Range;
        // The label reads 入帐日期 while the range applies to the stock-in date.
        t.dateColumn = QStringLiteral("入库日期");
        t.rangeLabel = QStringLiteral(" 入帐日期：从 ");
        t.columns =
            textColumns({"帐期", "单据号码", "制单日期", "入库日期", "经手人编码", "经手人名称",
                         "制单人编码", "制单人名称", "审核人编码", "审核人名称"});
        // The slip's weight is repeated on each of its lines; it totals once per slip.
        t.columns << numberColumn("入库重量", "Jb_zljd", true, "单据号码") << textColumn("入库备注")
                  << textColumns(
                         {"材料编码", "材料名称", "材料助记符", "材料类型编码", "材料类型名称"})
                  << numberColumn("材料纯度", "Jb_bljd", false)
                  << textColumns({"材料备注", "工序编码", "工序名称", "工序助记符"})
                  << numberColumn("入库数量", "Jb_sljd", true) << textColumn("备注");
        t.conditions = slipLineConditions();
        // Grouping option k is groups[k-1]: listed captions are grouped, mapped ones aggregated,
        // the rest selected as empty text. The slip grouping takes Avg of the weight, which every
        // line of a slip repeats, so each slip shows its weight once; the material grouping leaves
        // the weight blank.
        t.groups = {{"单据合计",
                     {"帐期", "单据号码", "制单日期", "入库日期", "经手人编码", "经手人名称",
                      "制单人编码", "制单人名称", "审核人编码", "审核人名称", "入库备注"},
                     {{"入库重量", "Avg"}, {"入库数量", "Sum"}}},
                    {"材料数量合计",
                     {"材料编码", "材料名称", "材料助记符", "材料类型编码", "材料类型名称",
                      "材料纯度", "材料备注"},
                     {{"入库数量", "Sum"}}}};
        return t;
    }();
    return t;
}
