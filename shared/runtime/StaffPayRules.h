#pragma once

#include <QString>

// The wages and planned-loss rules of the return slips, as FROM texts of derived tables
// whose columns are named by their Chinese captions. The wages and planned-loss windows
// query them as they stand; the month end sums them per staff member and material type.

// Wages payable: one row per period, returning staff member, material and process step
// over the qualified lines of approved return slips. Columns: 帐期, 员工编码, 员工名称,
// 材料编码, 材料名称, 工序编码, 工序名称, 退料数量, 工资单价 (empty without a piece rate),
// 应发工资.
QString StaffPayFromText();

// Planned loss: every return slip whose first line is qualified counts once with its
// weight, under the material type and process step of that line and the step's loss
// rule. Columns: 帐期, 员工编码, 员工名称, 材料类型编码, 材料类型名称, 工序编码, 工序名称,
// 材料重量, 损耗率 (empty without a rate), 计划损耗.
QString StaffLossPlanFromText();
