#include "TStaffpayForm.h"

const QueryTable &TStaffpayForm::table()
{
    static const QueryTable t = [] {
        QueryTable t;
        t.className = QStringLiteral("TStaffpayForm");
        t.title = QStringLiteral("员工应发工资查询");
        // clang-format off
        t.fromText = QStringLiteral(R"sql( from (select N.f_zq as 帐期,N.f_jsrbm as 员工编码,Z.f_zymc as 员工名称, S.f_clbm as 材料编码,C.f_clmc as 材料名称,S.f_gxbm as 工序编码,G.f_gxmc as 工序名称,Sum(S.f_clsl) as 退料数量,Avg(GZ.f_gzdj) as 工资单价,Sum(S.f_clsl*GZ.f_gzdj) as 应发工资  from tbnote_tlzb N left outer  join tbnote_tlcb S on N.f_djhm=s.f_djhm left outer  join tbda_wagegrid GZ on GZ.f_clbm=S.f_clbm and GZ.f_gxbm=S.f_gxbm left outer  join tbzyda Z on N.f_jsrbm=Z.f_zybm left outer  join tbda_cl C on S.f_clbm=C.f_clbm left outer  join tbda_gx G on S.f_gxbm=G.f_gxbm  where N.f_shrbm<>'' and S.f_hg=0  group by N.f_zq,N.f_jsrbm,Z.f_zymc,S.f_clbm,C.f_clmc,S.f_gxbm,G.f_gxmc) A )sql");
        // clang-format on
        t.filter = QueryFilter::Period;
        t.dateColumn = QStringLiteral("帐期");
        t.columns = QVector<QueryColumn>{}
                    << textColumns({"帐期", "员工编码", "员工名称", "材料编码", "材料名称",
                                    "工序编码", "工序名称"})
                    << numberColumn("退料数量", "Jb_sljd", true)
                    << numberColumn("工资单价", "2", false) << numberColumn("应发工资", "2", true);
        t.conditions = {
            simpleField(QStringLiteral("EdtClbm"), QStringLiteral("材料编码"), LikeMatch::Prefix),
            simpleField(QStringLiteral("EdtYgbm"), QStringLiteral("员工编码"), LikeMatch::Prefix)};
        t.groups = {
            {"员工合计", {"员工编码", "员工名称"}, {{"退料数量", "Sum"}, {"应发工资", "Sum"}}},
            {"材料合计", {"材料编码", "材料名称"}, {{"退料数量", "Sum"}, {"应发工资", "Sum"}}},
            {"员工材料合计",
             {"员工编码", "员工名称", "材料编码", "材料名称"},
             {{"退料数量", "Sum"}, {"应发工资", "Sum"}}}};
        return t;
    }();
    return t;
}
