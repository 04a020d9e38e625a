#include "TMatmonthweightForm.h"

const QueryTable &TMatmonthweightForm::table()
{
    static const QueryTable t = [] {
        QueryTable t;
        t.className = QStringLiteral("TMatmonthweightForm");
        t.title = QStringLiteral("材料月重量合计查询");
        // clang-format off
        t.fromText = QStringLiteral(R"sql( from (select Y.f_zq as 帐期,Y.f_lxbm as 材料类型编码,L.f_lxmc as 材料类型名称, Y.f_qczl as 期初重量,Y.f_rkzl as 入库重量,Y.f_jgcczl as 加工产出重量,Y.f_tlzl as 退料重量,Y.f_jgtrzl as 加工投入重量,Y.f_llzl as 领料重量, Y.f_qczl+Y.f_rkzl+Y.f_jgcczl+Y.f_tlzl-Y.f_jgtrzl-Y.f_llzl as 期末重量  from tbhj_matmonthweight Y left outer  join tbda_cllx L on Y.f_lxbm=L.f_lxbm) A )sql");
        // clang-format on
        t.filter = QueryFilter::Period;
        t.dateColumn = QStringLiteral("帐期");
        t.columns = QVector<QueryColumn>{} << textColumns({"帐期", "材料类型编码", "材料类型名称"})
                                           << numberColumn("期初重量", "Jb_zljd", true)
                                           << numberColumn("入库重量", "Jb_zljd", true)
                                           << numberColumn("加工产出重量", "Jb_zljd", true)
                                           << numberColumn("退料重量", "Jb_zljd", true)
                                           << numberColumn("加工投入重量", "Jb_zljd", true)
                                           << numberColumn("领料重量", "Jb_zljd", true)
                                           << numberColumn("期末重量", "Jb_zljd", true);
        t.conditions = {simpleField(QStringLiteral("EdtLxbm"), QStringLiteral("材料类型编码"),
                                    LikeMatch::Prefix)};
        t.groups = {{"材料类型合计",
                     {"材料类型编码", "材料类型名称"},
                     {{"期初重量", "Sum"},
                      {"入库重量", "Sum"},
                      {"加工产出重量", "Sum"},
                      {"退料重量", "Sum"},
                      {"加工投入重量", "Sum"},
                      {"领料重量", "Sum"},
                      {"期末重量", "Sum"}}}};
        return t;
    }();
    return t;
}
