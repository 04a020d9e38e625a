#include "TMatdaycountForm.h"

const QueryTable &TMatdaycountForm::table()
{
    static const QueryTable t = [] {
        QueryTable t;
        t.className = QStringLiteral("TMatdaycountForm");
        t.title = QStringLiteral("材料日数量合计查询");
        // Balances stay within the period; a key without a month row opens at 0.
        // clang-format off
        t.fromText = QStringLiteral(R"sql( from (select R.f_zq as 帐期,R.f_zdrq as 制单日期,R.f_clbm as 材料编码,C.f_clmc as 材料名称,C.f_zjf as 材料助记符,C.f_lxbm as 材料类型编码,L.f_lxmc as 材料类型名称, C.f_clcd as 材料纯度,C.f_bz as 材料备注,R.f_gxbm as 工序编码,G.f_gxmc as 工序名称,G.f_zjf as 工序助记符, coalesce((select Sum(f_rksl)+Sum(f_jgccsl)+Sum(f_tlsl)-Sum(f_jgtrsl)-Sum(f_llsl) from tbhj_matdaycount where f_zq=R.f_zq and f_zdrq<R.f_zdrq and f_clbm=R.f_clbm and f_gxbm=R.f_gxbm),0)+coalesce(Y.f_qcsl,0) as 期初数量, R.f_rksl as 入库数量,R.f_jgccsl as 加工产出数量,R.f_tlsl as 退料数量,R.f_jgtrsl as 加工投入数量,R.f_llsl as 领料数量, (select Sum(f_rksl)+Sum(f_jgccsl)+Sum(f_tlsl)-Sum(f_jgtrsl)-Sum(f_llsl) from tbhj_matdaycount where f_zq=R.f_zq and f_zdrq<=R.f_zdrq and f_clbm=R.f_clbm and f_gxbm=R.f_gxbm)+coalesce(Y.f_qcsl,0) as 期末数量  from tbhj_matdaycount R left outer  join tbhj_matmonthcount Y on Y.f_zq=R.f_zq and Y.f_clbm=R.f_clbm and Y.f_gxbm=R.f_gxbm left outer  join tbda_cl C on R.f_clbm=C.f_clbm left outer  join tbda_cllx L on C.f_lxbm=L.f_lxbm left outer  join tbda_gx G on R.f_gxbm=G.f_gxbm) A )sql");
        // clang-format on
        t.filter = QueryFilter::Range;
        t.dateColumn = QStringLiteral("制单日期");
        t.rangeLabel = QStringLiteral("制单日期：从 ");
        t.columns = QVector<QueryColumn>{}
                    << textColumns({"帐期", "制单日期", "材料编码", "材料名称", "材料助记符",
                                    "材料类型编码", "材料类型名称"})
                    << numberColumn("材料纯度", "Jb_bljd", false)
                    << textColumns({"材料备注", "工序编码", "工序名称", "工序助记符"})
                    << numberColumn("期初数量", "Jb_sljd", false)
                    << numberColumn("入库数量", "Jb_sljd", true)
                    << numberColumn("加工产出数量", "Jb_sljd", true)
                    << numberColumn("退料数量", "Jb_sljd", true)
                    << numberColumn("加工投入数量", "Jb_sljd", true)
                    << numberColumn("领料数量", "Jb_sljd", true)
                    << numberColumn("期末数量", "Jb_sljd", false);
        t.conditions = {
            simpleField(QStringLiteral("EdtClbm"), QStringLiteral("材料编码"), LikeMatch::Prefix),
            simpleField(QStringLiteral("EdtGxbm"), QStringLiteral("工序编码"), LikeMatch::Prefix)};
        t.groups = {{"材料合计",
                     {"材料编码", "材料名称", "材料助记符", "材料类型编码", "材料类型名称",
                      "材料纯度", "材料备注"},
                     {{"入库数量", "Sum"},
                      {"加工产出数量", "Sum"},
                      {"退料数量", "Sum"},
                      {"加工投入数量", "Sum"},
                      {"领料数量", "Sum"}}},
                    {"工序合计",
                     {"工序编码", "工序名称", "工序助记符"},
                     {{"入库数量", "Sum"},
                      {"加工产出数量", "Sum"},
                      {"退料数量", "Sum"},
                      {"加工投入数量", "Sum"},
                      {"领料数量", "Sum"}}},
                    {"材料工序合计",
                     {"材料编码", "材料名称", "材料助记符", "材料类型编码", "材料类型名称",
                      "材料纯度", "材料备注", "工序编码", "工序名称", "工序助记符"},
                     {{"入库数量", "Sum"},
                      {"加工产出数量", "Sum"},
                      {"退料数量", "Sum"},
                      {"加工投入数量", "Sum"},
                      {"领料数量", "Sum"}}}};
        return t;
    }();
    return t;
}
