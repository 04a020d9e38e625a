/*
 * Describes the processing slip lines window once: a derived table A joining each processing slip
 * head to its lines, materials and steps. 加工性质 is made from f_jgxz, where 1 gives 产出 and any other
 * value or NULL gives 投入. The window filters a date range on the processing date and offers the
 * shared slip-line condition boxes and three grouping options.
 */
#include "TWorklinesForm.h"

const QueryTable &TWorklinesForm::table()
{
    static const QueryTable t = [] {
        QueryTable t;
        t.className = QStringLiteral("TWorklinesForm");
        t.title = QStringLiteral("材料加工明细查询");
        // clang-format off
        t.fromText = QStringLiteral(R"sql( from (select N.f_zq as 帐期,N.f_djhm as 单据号码,N.f_zdrq as 制单日期,N.f_jgrq as 加工日期,N.f_jsrbm as 经手人编码,N.f_jsrmc as 经手人名称, N.f_zdrbm as 制单人编码,N.f_zdrmc as 制单人名称,N.f_shrbm as 审核人编码,N.f_shrmc as 审核人名称,N.f_jgbz as 加工备注,S.f_clbm as 材料编码, C.f_zjf as 材料助记符,C.f_clmc as 材料名称,S.f_gxbm as 工序编码,G.f_zjf as 工序助记符,G.f_gxmc as 工序名称,S.f_clsl as 材料数量, S.f_clzl as 材料重量,case S.f_jgxz when 1 then '产出' else '投入' end as 加工性质,S.f_bz as 备注  from tbnote_workslipzb N left outer  join tbnote_workslipcb S on N.f_djhm=S.f_djhm left outer  join tbda_cl C on S.f_clbm=C.f_clbm left outer  join tbda_gx G on S.f_gxbm=G.f_gxbm) A )sql");
        // clang-format on
        t.filter = QueryFilter::Range;
        // The filter names an alias of table A, which the where clause placed after ") A" can see.
        t.dateColumn = QStringLiteral("加工日期");
        t.rangeLabel = QStringLiteral("加工日期：从 ");
        t.columns = textColumns({"帐期", "单据号码", "制单日期", "加工日期", "经手人编码",
                                 "经手人名称", "制单人编码", "制单人名称", "审核人编码",
                                 "审核人名称", "加工备注", "材料编码", "材料助记符", "材料名称",
                                 "工序编码", "工序助记符", "工序名称"});
        // Processing slips weigh each line, so the weight totals line by line.
        t.columns << numberColumn("材料数量", "Jb_sljd", true)
                  << numberColumn("材料重量", "Jb_zljd", true) << textColumn("加工性质")
                  << textColumn("备注");
        t.conditions = slipLineConditions();
        // One map serves every option, so each grouping sums both quantity and weight.
        const QMap<QString, QString> sums{{"材料数量", "Sum"}, {"材料重量", "Sum"}};
        // Three options fill every grouping button the toolbar has; buildToolbars offers no more
        // than three.
        t.groups = {{"单据合计",
                     {"帐期", "单据号码", "制单日期", "加工日期", "经手人编码", "经手人名称",
                      "制单人编码", "制单人名称", "审核人编码", "审核人名称", "加工备注"},
                     sums},
                    {"材料合计", {"材料编码", "材料助记符", "材料名称"}, sums},
                    {"分材料分工序合计",
                     {"材料编码", "材料助记符", "材料名称", "工序编码", "工序助记符", "工序名称"},
                     sums}};
        return t;
    }();
    return t;
}
