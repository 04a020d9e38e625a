/*
 * Describes the wage-settlement query: detail rows per period, staff member and material type,
 * each joined to that staff member's period totals. It is filtered by period, with two prefix
 * filters and two groupings. The columns from the totals are marked with the staff code, and the
 * staff grouping averages them, because each detail row repeats them.
 */
#include "TStaffsettleForm.h"

const QueryTable &TStaffsettleForm::table()
{
    // The inner join shows only details that have a totals row. The type names are grouped by code
    // with max, giving one row per code, so a code listed twice does not repeat its details.
    static const QueryTable t = [] {
        QueryTable t;
        t.className = QStringLiteral("TStaffsettleForm");
        t.title = QStringLiteral("员工工资结算查询");
        // The details per type, each with its staff member's totals (counted once per staff
        // member in the totals row). Material types may be listed twice: one name each. A
        // reopened period keeps its details' weigh-in without totals: not a settlement.
        t.fromText = QStringLiteral(
            " from (select M.f_zq as 帐期, M.f_ygbm as 员工编码, coalesce(Z.f_zymc, '') as "
            "员工名称,"
            " M.f_lxbm as 材料类型编码, coalesce(L.f_lxmc, '') as 材料类型名称,"
            " M.f_tlzl as 退料重量, M.f_hgzl as 合格重量, M.f_gzdj as 工资单价,"
            " M.f_gzje as 应发工资, M.f_jhshl as 计划损耗率, M.f_jhsh as 计划损耗,"
            " H.f_zmzsz as 帐面在手重量, H.f_sjzsz as 实称在手重量, H.f_sjsh as 实际损耗,"
            " H.f_jhsh as 员工计划损耗, H.f_ch as 超计划损耗, H.f_jfje as 奖罚金额,"
            " H.f_gzje as 员工应发工资, H.f_sjgz as 实发工资"
            " from tbhj_yggzmxb M inner join tbhj_yggzhjb H"
            " on H.f_zq = M.f_zq and H.f_ygbm = M.f_ygbm"
            " left outer join tbzyda Z on Z.f_zybm = M.f_ygbm"
            " left outer join (select f_lxbm, max(f_lxmc) as f_lxmc from tbda_cllx group by "
            "f_lxbm) L"
            " on L.f_lxbm = M.f_lxbm) A ");
        t.filter = QueryFilter::Period;
        t.dateColumn = QStringLiteral("帐期");
        // Passed only to the columns read from the totals table H, whose values are the same on
        // all of one staff member's rows.
        const QString staff = QStringLiteral("员工编码");
        t.columns = QVector<TFieldRec>{}
                    << textColumns({"帐期", "员工编码", "员工名称", "材料类型编码", "材料类型名称"})
                    << numberColumn("退料重量", "Jb_zljd", true)
                    << numberColumn("合格重量", "Jb_zljd", true)
                    << numberColumn("工资单价", "2", false) << numberColumn("应发工资", "2", true)
                    << numberColumn("计划损耗率", "Jb_bljd", false)
                    << numberColumn("计划损耗", "Jb_zljd", true)
                    << numberColumn("帐面在手重量", "Jb_zljd", true, staff)
                    << numberColumn("实称在手重量", "Jb_zljd", true, staff)
                    << numberColumn("实际损耗", "Jb_zljd", true, staff)
                    << numberColumn("员工计划损耗", "Jb_zljd", true, staff)
                    << numberColumn("超计划损耗", "Jb_zljd", true, staff)
                    << numberColumn("奖罚金额", "2", true, staff)
                    << numberColumn("员工应发工资", "2", true, staff)
                    << numberColumn("实发工资", "2", true, staff);
        // Type and staff codes both match from their start.
        t.conditions = {
            simpleField(QStringLiteral("EdtLxbm"), QStringLiteral("材料类型编码"),
                        LikeMatch::Prefix),
            simpleField(QStringLiteral("EdtYgbm"), QStringLiteral("员工编码"), LikeMatch::Prefix)};
        // Per staff member the staff totals are the same on every row: their average is them.
        const QMap<QString, QString> perStaff{
            {"退料重量", "Sum"}, {"合格重量", "Sum"},     {"应发工资", "Sum"},
            {"计划损耗", "Sum"}, {"帐面在手重量", "Avg"}, {"实称在手重量", "Avg"},
            {"实际损耗", "Avg"}, {"员工计划损耗", "Avg"}, {"超计划损耗", "Avg"},
            {"奖罚金额", "Avg"}, {"员工应发工资", "Avg"}, {"实发工资", "Avg"}};
        // The type grouping sums only detail columns and leaves the staff totals out. In the staff
        // grouping, two type rows each showing 实发工资 500 average to 500, where a sum would give
        // 1000.
        t.groups = {
            {"员工合计", {"员工编码", "员工名称"}, perStaff},
            {"材料类型合计",
             {"材料类型编码", "材料类型名称"},
             {{"退料重量", "Sum"}, {"合格重量", "Sum"}, {"应发工资", "Sum"}, {"计划损耗", "Sum"}}}};
        return t;
    }();
    return t;
}
