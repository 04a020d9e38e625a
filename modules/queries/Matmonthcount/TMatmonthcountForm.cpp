#include "TMatmonthcountForm.h"

const QueryTable &TMatmonthcountForm::table()
{
    static const QueryTable t = [] {
        QueryTable t;
        t.className = QStringLiteral("TMatmonthcountForm");
        t.title = QStringLiteral("材料月数量合计查询");
        // clang-format off
        t.fromText = QStringLiteral(R"sql( from (select Y.f_zq as 帐期,Y.f_clbm as 材料编码,C.f_clmc as 材料名称,C.f_zjf as 材料助记符,C.f_lxbm as 材料类型编码,L.f_lxmc as 材料类型名称, C.f_clcd as 材料纯度,C.f_bz as 材料备注,Y.f_gxbm as 工序编码,G.f_gxmc as 工序名称,G.f_zjf as 工序助记符, Y.f_qcsl as 期初数量,Y.f_rksl as 入库数量,Y.f_jgccsl as 加工产出数量,Y.f_tlsl as 退料数量,Y.f_jgtrsl as 加工投入数量,Y.f_llsl as 领料数量, Y.f_qcsl+Y.f_rksl+Y.f_jgccsl+Y.f_tlsl-Y.f_jgtrsl-Y.f_llsl as 期末数量  from tbhj_matmonthcount Y left outer  join tbda_cl C on Y.f_clbm=C.f_clbm left outer  join tbda_cllx L on C.f_lxbm=L.f_lxbm left outer  join tbda_gx G on Y.f_gxbm=G.f_gxbm) A )sql");
        // clang-format on
        t.filter = QueryFilter::Period;
        t.dateColumn = QStringLiteral("帐期");
        t.columns = QVector<QueryColumn>{}
                    << textColumns({"帐期", "材料编码", "材料名称", "材料助记符", "材料类型编码",
                                    "材料类型名称"})
                    << numberColumn("材料纯度", "Jb_bljd", false)
                    << textColumns({"材料备注", "工序编码", "工序名称", "工序助记符"})
                    << numberColumn("期初数量", "Jb_sljd", true)
                    << numberColumn("入库数量", "Jb_sljd", true)
                    << numberColumn("加工产出数量", "Jb_sljd", true)
                    << numberColumn("退料数量", "Jb_sljd", true)
                    << numberColumn("加工投入数量", "Jb_sljd", true)
                    << numberColumn("领料数量", "Jb_sljd", true)
                    << numberColumn("期末数量", "Jb_sljd", true);
        t.conditions = {
            simpleField(QStringLiteral("EdtClbm"), QStringLiteral("材料编码"), LikeMatch::Prefix),
            simpleField(QStringLiteral("EdtGxbm"), QStringLiteral("工序编码"), LikeMatch::Prefix)};
        t.groups = {{"材料合计",
                     {"材料编码", "材料名称", "材料助记符", "材料类型编码", "材料类型名称",
                      "材料纯度", "材料备注"},
                     {{"期初数量", "Sum"},
                      {"入库数量", "Sum"},
                      {"加工产出数量", "Sum"},
                      {"退料数量", "Sum"},
                      {"加工投入数量", "Sum"},
                      {"领料数量", "Sum"},
                      {"期末数量", "Sum"}}},
                    {"工序合计",
                     {"工序编码", "工序名称", "工序助记符"},
                     {{"期初数量", "Sum"},
                      {"入库数量", "Sum"},
                      {"加工产出数量", "Sum"},
                      {"退料数量", "Sum"},
                      {"加工投入数量", "Sum"},
                      {"领料数量", "Sum"},
                      {"期末数量", "Sum"}}},
                    {"材料工序合计",
                     {"材料编码", "材料名称", "材料助记符", "材料类型编码", "材料类型名称",
                      "材料纯度", "材料备注", "工序编码", "工序名称", "工序助记符"},
                     {{"期初数量", "Sum"},
                      {"入库数量", "Sum"},
                      {"加工产出数量", "Sum"},
                      {"退料数量", "Sum"},
                      {"加工投入数量", "Sum"},
                      {"领料数量", "Sum"},
                      {"期末数量", "Sum"}}}};
        return t;
    }();
    return t;
}
