/*
 * Defines the fixed slip kinds that the slip window reads its layout, tables, messages and totals
 * rules from. Each kind is built once, on the first call, in a function-local static and returned
 * by reference, so the pointers kept in `members` and returned by singleKinds stay valid for the
 * whole run. The single kinds start from `single`, which derives both table names from one short
 * code, and take their head from staffHead and their line columns from `quantity` and `remark`.
 * Each single kind attaches a totals function that books line quantities and weights into
 * SlipTotals under one TotalKind. The pair kind points at draw and back as its two slips, and
 * storeOpening begins as a copy of staffOpening and overrides what differs.
 */
#include "SlipKind.h"

namespace {

using Col = SlipLineColumn;
using Head = SlipHeadCell;

// Choice texts for the back kind's qualified column below; the list given there names Qualified
// twice.
const QString Qualified = QStringLiteral("合格");
const QString NotQualified = QStringLiteral("不合格");

// A slip of one movement kind: every line's quantity under its material and step, the
// slip's one weight under the material type of its last line; the staff member's totals
// too when `staff` is set.
void oneMovement(const Slip &slip, const QString &date, TotalKind kind, bool staff, SlipTotals &out)
{
    // Lines reporting isEmpty add nothing, but the weight below is booked once per slip: a slip
    // with three filled lines adds three quantity entries and one weight entry.
    for (const SlipLine &l : slip.lines) {
        if (l.isEmpty())
            continue;
        out.materialQty.addMaterialQty(date, l.materialCode, l.stepCode, kind, l.quantity);
        if (staff)
            out.staffQty.addStaffQty(slip.staffCode, date, l.materialCode, kind, l.quantity);
    }
    // The weight is booked even when every line is empty, under whatever type lastTypeCode returns
    // for such a slip.
    const QString type = slip.lastTypeCode();
    out.materialWeight.addMaterialWeight(date, type, kind, slip.weight);
    if (staff)
        out.staffWeight.addStaffWeight(slip.staffCode, date, type, kind, slip.weight);
}

// Returns book staff totals as well as material totals.
void backTotals(const Slip &s, const QString &date, SlipTotals &out)
{
    oneMovement(s, date, TotalKinds::Return, true, out);
}

// Requisitions also book staff totals, like returns.
void drawTotals(const Slip &s, const QString &date, SlipTotals &out)
{
    oneMovement(s, date, TotalKinds::Requisition, true, out);
}

// Stock-in passes staff as false, so the handler gets no staff totals, only material quantity and
// weight.
void stockTotals(const Slip &s, const QString &date, SlipTotals &out)
{
    oneMovement(s, date, TotalKinds::StockIn, false, out);
}

// Processing: each line moves its own quantity and weight, inputs and outputs apart,
// the weight under the line's own material type.
void workTotals(const Slip &s, const QString &date, SlipTotals &out)
{
    for (const SlipLine &l : s.lines) {
        if (l.isEmpty())
            continue;
        // The line's output flag picks the kind, so one slip can add to both process totals; no
        // staff totals are booked here.
        const TotalKind kind = l.output ? TotalKinds::ProcessOutput : TotalKinds::ProcessInput;
        out.materialQty.addMaterialQty(date, l.materialCode, l.stepCode, kind, l.quantity);
        out.materialWeight.addMaterialWeight(date, l.typeCode, kind, l.weight);
    }
}

// The head every single slip has but processing: staff code and name, weight, remark.
QVector<SlipHeadCell> staffHead(const QString &code, const QString &name, const QString &weight,
                                int staffType)
{
    // Cells sit at positions (1,0), (3,0), (5,0) and (1,1). Only the two staff cells carry
    // staffType: 2 for back, draw and the staff opening, 1 for stock and the store opening.
    return {{1, 0, code, Head::StaffCode, 0, staffType},
            {3, 0, name, Head::StaffName, 0, staffType},
            {5, 0, weight, Head::Weight},
            {1, 1, QStringLiteral("备    注"), Head::Remark}};
}

Col quantity(const QString &caption, const QString &temp)
{
    // Every quantity column is 71 wide and stored in f_clsl, unless the caller overrides dbColumn
    // afterwards, as stock does.
    return {Col::Quantity, caption, temp, 71, Col::QuantityDecimals, QStringLiteral("f_clsl"), {}};
}

Col remark(const QString &temp, int width)
{
    // Remark columns are plain text stored in f_bz; only the width varies (64, 70 or 89).
    return {Col::Remark, QStringLiteral("备注"), temp, width,
            Col::Text,   QStringLiteral("f_bz"), {}};
}

// What the single slip windows share.
SlipKind single(const QString &caption, const QString &title, const QString &dateLabel,
                const QString &numberLabel, const QString &table)
{
    SlipKind k;
    k.caption = caption;
    k.title = title;
    k.dateLabel = dateLabel;
    k.logModule = caption;
    k.numberBoxes = {{QStringLiteral("EdtNo"), numberLabel}};
    // With the code "ll" this gives the master table tbnote_llzb and the line table tbnote_llcb.
    k.masterTable = QStringLiteral("tbnote_") + table + QStringLiteral("zb");
    k.lineTable = QStringLiteral("tbnote_") + table + QStringLiteral("cb");
    k.question = QStringLiteral("是否现在就审核该单据？");
    // Default material widths; stock and work replace them with their own.
    k.materialWidths = {103, 130, 95, 123};
    return k;
}

} // namespace

// Linear search returning the first matching index, or -1 when the kind has no such column; only
// work has a Weight line column.
int SlipKind::lineColumnOf(SlipLineColumn::Field field) const
{
    for (int i = 0; i < lineColumns.size(); ++i)
        if (lineColumns.at(i).field == field)
            return i;
    return -1;
}

// A cell whose slip is -1 answers for any slip number, so the pair's shared weight, qualified and
// remark cells serve both slips. The first match in order wins, and nullptr comes back when the
// kind has no such cell, as for Weight in work.
const SlipHeadCell *SlipKind::headCell(SlipHeadCell::Field field, int slip) const
{
    for (const SlipHeadCell &c : headCells)
        if (c.field == field && (c.slip == slip || c.slip == -1))
            return &c;
    return nullptr;
}

const SlipKind &SlipKind::back()
{
    // A function-local static is initialised once, and that initialisation is thread-safe.
    static const SlipKind kind = [] {
        SlipKind k = single(QStringLiteral("员工退料单录入"), QStringLiteral("退 料 单 录 入"),
                            QStringLiteral("退料时间："), QStringLiteral("退料单号："),
                            QStringLiteral("tl"));
        k.logContent = QStringLiteral("进入员工退料单录入模块");
        k.note = QStringLiteral("注意：合格情况以是否计算损耗和工资为准");
        k.showTime = true;
        k.headCells = staffHead(QStringLiteral("退料人编码"), QStringLiteral("退料人名称"),
                                QStringLiteral("材料重量"), 2);
        k.lineColumns = {quantity(QStringLiteral("材料数量"), QStringLiteral("6材料数量")),
                         {Col::Qualified,
                          QStringLiteral("合格情况"),
                          QStringLiteral("7合格情况"),
                          70,
                          Col::Text,
                          QStringLiteral("f_hg"),
                          {Qualified, NotQualified, Qualified}},
                         remark(QStringLiteral("8备注"), 64)};
        k.stretchColumn = 6;
        k.dateColumn = QStringLiteral("f_tlrq");
        k.timeColumn = QStringLiteral("f_tlsj");
        k.weightColumn = QStringLiteral("f_clzl");
        k.remarkColumn = QStringLiteral("f_tlbz");
        k.staffMissing = QStringLiteral("退料人编码不存在，请更换再试！");
        // Only the four single kinds set totals; the pair and opening kinds leave it at its
        // default.
        k.totals = backTotals;
        return k;
    }();
    return kind;
}

const SlipKind &SlipKind::draw()
{
    static const SlipKind kind = [] {
        SlipKind k = single(QStringLiteral("员工领料单录入"), QStringLiteral("领 料 单 录 入"),
                            QStringLiteral("领料时间："), QStringLiteral("领料单号："),
                            QStringLiteral("ll"));
        k.logContent = QStringLiteral("进入员工领料单录入模块");
        k.showTime = true;
        k.headCells = staffHead(QStringLiteral("领料人编码"), QStringLiteral("领料人名称"),
                                QStringLiteral("材料重量"), 2);
        k.lineColumns = {quantity(QStringLiteral("材料数量"), QStringLiteral("6材料数量")),
                         remark(QStringLiteral("7备注"), 70)};
        k.stretchColumn = 5;
        k.dateColumn = QStringLiteral("f_llrq");
        k.timeColumn = QStringLiteral("f_llsj");
        k.weightColumn = QStringLiteral("f_clzl");
        k.remarkColumn = QStringLiteral("f_llbz");
        k.staffMissing = QStringLiteral("领料人编码不存在，请更换再试！");
        k.totals = drawTotals;
        return k;
    }();
    return kind;
}

const SlipKind &SlipKind::stock()
{
    static const SlipKind kind = [] {
        SlipKind k = single(QStringLiteral("材料入库单录入"), QStringLiteral("入 库 单 录 入"),
                            QStringLiteral("入库日期："), QStringLiteral("入库单号："),
                            QStringLiteral("rk"));
        k.logContent = QStringLiteral("进入材料入库单录入模块");
        // The handler is stored as typed: stock-in slips do not check the head's staff.
        k.headCells = staffHead(QStringLiteral("经手人编码"), QStringLiteral("经手人名称"),
                                QStringLiteral("入库重量"), 1);
        k.materialWidths = {103, 155, 95, 133};
        Col qty = quantity(QStringLiteral("入库数量"), QStringLiteral("6入库数量"));
        // Stock-in lines store their quantity in f_rksl, not in the default f_clsl.
        qty.dbColumn = QStringLiteral("f_rksl");
        k.lineColumns = {qty, remark(QStringLiteral("7备注"), 70)};
        k.stretchColumn = 5;
        k.dateColumn = QStringLiteral("f_rkrq");
        // No time column is set here and showTime is left unset, unlike back and draw.
        k.weightColumn = QStringLiteral("f_rkzl");
        k.remarkColumn = QStringLiteral("f_rkbz");
        k.totals = stockTotals;
        return k;
    }();
    return kind;
}

const SlipKind &SlipKind::work()
{
    static const SlipKind kind = [] {
        SlipKind k = single(QStringLiteral("材料加工单录入"), QStringLiteral("加 工 单 录 入"),
                            QStringLiteral("加工日期："), QStringLiteral("加工单号："),
                            QStringLiteral("workslip"));
        k.logContent = QStringLiteral("进入材料加工单录入模块");
        // All three head cells sit on row 0.
        k.headRows = 1;
        // Processing has no Weight head cell; weight is a line column instead, and workTotals
        // reads it per line.
        k.headCells = {{1, 0, QStringLiteral("经手人编码"), Head::StaffCode, 0, 1},
                       {3, 0, QStringLiteral("经手人名称"), Head::StaffName, 0, 1},
                       {5, 0, QStringLiteral("备    注"), Head::Remark}};
        k.materialWidths = {103, 109, 95, 99};
        // The Nature choices list the input text once and the output text twice.
        k.lineColumns = {quantity(QStringLiteral("材料数量"), QStringLiteral("6材料数量")),
                         {Col::Weight,
                          QStringLiteral("材料重量"),
                          QStringLiteral("7材料重量"),
                          70,
                          Col::WeightDecimals,
                          QStringLiteral("f_clzl"),
                          {}},
                         {Col::Nature,
                          QStringLiteral("性质"),
                          QStringLiteral("8性质"),
                          49,
                          Col::Text,
                          QStringLiteral("f_jgxz"),
                          {QStringLiteral("投入"), QStringLiteral("产出"), QStringLiteral("产出")}},
                         remark(QStringLiteral("9备注"), 89)};
        k.stretchColumn = 1;
        k.dateColumn = QStringLiteral("f_jgrq");
        k.remarkColumn = QStringLiteral("f_jgbz");
        k.totals = workTotals;
        return k;
    }();
    return kind;
}

const SlipKind &SlipKind::swap()
{
    static const SlipKind kind = [] {
        SlipKind k;
        k.family = Pair;
        k.caption = QStringLiteral("员工领退单录入");
        k.title = QStringLiteral("领 退 单 录 入");
        k.dateLabel = QStringLiteral("入帐时间：");
        k.showTime = true;
        k.logModule = QStringLiteral("员工领退料单录入");
        k.logContent = QStringLiteral("进入领退料单同时录入模块");
        // Slip 0 is the requisition, slip 1 the return.
        k.numberBoxes = {{QStringLiteral("EdtLlNo"), QStringLiteral("领料单号：")},
                         {QStringLiteral("EdtTlNo"), QStringLiteral("退料单号：")}};
        // The order matches numberBoxes: slip 0 uses the draw kind and slip 1 the back kind. The
        // addresses point at the statics above, so they never dangle.
        k.members = {&draw(), &back()};
        k.loadable = false;
        k.stepShowMode = false;
        // The head cells below fill rows 0 to 3.
        k.headRows = 4;
        // The step codes are stored as typed, as designed: only the staff codes are checked.
        k.headCells = {{1, 0, QStringLiteral("退料工序编码"), Head::StepCode, 1},
                       {3, 0, QStringLiteral("退料工序名称"), Head::StepName, 1},
                       {5, 0, QStringLiteral("退料人编码"), Head::StaffCode, 1, 2},
                       {1, 1, QStringLiteral("退料人名称"), Head::StaffName, 1, 2},
                       {3, 1, QStringLiteral("领料工序编码"), Head::StepCode, 0},
                       {5, 1, QStringLiteral("领料工序名称"), Head::StepName, 0},
                       {1, 2, QStringLiteral("领料人编码"), Head::StaffCode, 0, 2},
                       {3, 2, QStringLiteral("领料人名称"), Head::StaffName, 0, 2},
                       {5, 2, QStringLiteral("材料重量"), Head::Weight, -1},
                       {1, 3, QStringLiteral("合格情况"), Head::Qualified, -1},
                       {3, 3, QStringLiteral("备    注"), Head::Remark, -1}};
        // Step codes are given per slip by the StepCode head cells above, not per line.
        k.lineSteps = false;
        k.materialWidths = {103, 130};
        k.lineColumns = {quantity(QStringLiteral("材料数量"), QStringLiteral("3材料数量")),
                         remark(QStringLiteral("4备注"), 70)};
        k.stretchColumn = 3;
        k.question = QStringLiteral("是否现在就审核该单据？");
        return k;
    }();
    return kind;
}

const SlipKind &SlipKind::staffOpening()
{
    static const SlipKind kind = [] {
        SlipKind k;
        // Per the form's declaration, kinds of this family save through SaveOpening rather than
        // SaveNote.
        k.family = Opening;
        k.caption = QStringLiteral("员工初始化");
        k.title = QStringLiteral("员 工 初 始 化");
        k.logModule = QStringLiteral("员工初始化");
        k.logContent = QStringLiteral("进入员工初始化模块");
        // Not loadable, so the navigation, check and delete commands are left null.
        k.loadable = false;
        k.showInfomation = false;
        k.headCells = staffHead(QStringLiteral("员工编码"), QStringLiteral("员工名称"),
                                QStringLiteral("材料重量"), 2);
        k.materialWidths = {103, 130, 95, 123};
        k.lineColumns = {quantity(QStringLiteral("材料数量"), QStringLiteral("6材料数量")),
                         remark(QStringLiteral("7备注"), 70)};
        k.stretchColumn = 5;
        k.staffMissing = QStringLiteral("员工编码不存在，请更换再试！");
        k.question = QStringLiteral("是否保存该单据");
        // The staff opening skips the period check; the store opening turns it back on.
        k.checkPeriod = false;
        k.openingQtyFailure = QStringLiteral("保存失败，更新员工数量初始化时错误！");
        k.openingWeightFailure = QStringLiteral("保存失败，更新员工重量初始化时错误！");
        return k;
    }();
    return kind;
}

const SlipKind &SlipKind::storeOpening()
{
    static const SlipKind kind = [] {
        // Calling staffOpening here builds that static first if needed. Fields not overwritten
        // below, such as family, loadable, showInfomation and stretchColumn, carry over from the
        // copy.
        SlipKind k = staffOpening();
        k.caption = QStringLiteral("库房初始化");
        k.title = QStringLiteral("库 房 初 始 化");
        k.logModule = QStringLiteral("库房初始化");
        k.logContent = QStringLiteral("进入库房初始化录入模块");
        k.headCells = staffHead(QStringLiteral("经手人编码"), QStringLiteral("经手人名称"),
                                QStringLiteral("初始重量"), 1);
        k.materialWidths = {103, 155, 95, 133};
        k.lineColumns = {quantity(QStringLiteral("初始数量"), QStringLiteral("6初始数量")),
                         remark(QStringLiteral("7备注"), 70)};
        k.staffMissing.clear(); // the handler is neither checked nor stored
        k.question = QStringLiteral("确认保存该单据？");
        k.checkPeriod = true;
        k.openingQtyFailure = QStringLiteral("保存失败，更新材料数量初始化时错误！");
        k.openingWeightFailure = QStringLiteral("保存失败，更新材料重量初始化时错误！");
        // keepRemark and storeroom are set only for this kind.
        k.keepRemark = true;
        k.storeroom = true;
        return k;
    }();
    return kind;
}

QVector<const SlipKind *> SlipKind::singleKinds()
{
    // Only the four single kinds are listed, in the order stock, draw, work, back; the pair and
    // the two opening kinds are left out.
    return {&stock(), &draw(), &work(), &back()};
}
