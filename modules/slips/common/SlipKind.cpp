#include "SlipKind.h"

const SlipKind &SlipKind::back()
{
    static const SlipKind kind = [] {
        SlipKind k;
        k.caption = QStringLiteral("员工退料单录入");
        k.title = QStringLiteral("退 料 单 录 入");
        k.dateLabel = QStringLiteral("退料时间：");
        k.numberLabel = QStringLiteral("退料单号：");
        k.note = QStringLiteral("注意：合格情况以是否计算损耗和工资为准");
        k.headLabels = {QStringLiteral("退料人编码"), QStringLiteral("退料人名称"),
                        QStringLiteral("材料重量"), QStringLiteral("备    注")};
        k.masterTable = QStringLiteral("tbnote_tlzb");
        k.lineTable = QStringLiteral("tbnote_tlcb");
        k.dateColumn = QStringLiteral("f_tlrq");
        k.timeColumn = QStringLiteral("f_tlsj");
        k.weightColumn = QStringLiteral("f_clzl");
        k.remarkColumn = QStringLiteral("f_tlbz");
        k.quantityColumn = QStringLiteral("f_clsl");
        k.hasQualified = true;
        k.staffMissing = QStringLiteral("退料人编码不存在，请更换再试！");
        k.staffType = 2;
        k.kind = TotalKinds::Return;
        k.staffTotals = true;
        return k;
    }();
    return kind;
}
