/*
 * Describes the material-types records window over tbda_cllx: one static RecordsTable with code,
 * name and note fields, three list columns, a field note and help lines, which the constructor
 * hands to the shared records frame.
 */
#include "TMattypebookform.h"

const RecordsTable &TMattypebookform::records()
{
    using F = RecordsField;
    // Built on the first call and shared by every window. Unlike the materials window, it sets
    // refreshClearsQuery to false and has no update refusal.
    static const RecordsTable t{
        .className = "TMattypebookform",
        .caption = "材料类型档案",
        // Also names the column options, "Software\Zorrel\PubOption\材料类型档案" in ColumnOptions.
        .moduleName = "材料类型档案",
        .logModule = "材料类型档案",
        .openLog = "进入材料类型档案模块",
        .treeHeading = "类型编码和名称",
        .fieldHeading = "材料类型内容",
        .root = "所有材料类型",
        .queryRoot = "查询材料类型档案",
        .codeField = "f_lxbm",
        .nameField = "f_lxmc",
        .table = "tbda_cllx",
        .codeExists =
            [](Connection &c, const QString &code) {
                // Any row whose code equals the given one counts as existing. The test is exact
                // equality, not a prefix match.
                return c.scalar("select Count(*) as CountNum from tbda_cllx where f_lxbm=?", {code})
                           .toInt() > 0;
            },
        .fields = {{"EdtLxbm", "类型编码：", "f_lxbm", 15, F::Code},
                   {"EdtLxmc", "类型名称：", "f_lxmc", 60, F::Name},
                   {"EdtBz", "备    注：", "f_bz", 40, F::Kept}},
        .fieldNote = "注意：材料类型分类以可以一起称为准！",
        .columns = {{"类型编码", "f_lxbm", 0}, {"类型名称", "f_lxmc", 0}, {"备注", "f_bz", 0}},
        .keys = recordsKeysFull(),
        .refreshClearsQuery = false,
        .printTitle = "材料类型档案",
        .helpLines = {"快捷键：", "", "=================================================", "",
                      "        F1    帮助                ", "        F4    增加材料类型档案    ",
                      "        F2    保存材料类型档案    ", "        F3    删除材料类型档案    ",
                      "        F5    查询材料类型档案    ", "        F6    刷新            ",
                      "        F8    打印预览        ", "        F9    打印            ",
                      "        ESC   关闭            "},
    };
    return t;
}

TMattypebookform::TMattypebookform(Connection &conn, const QString &operatorCode, QWidget *parent)
    : TRecordsForm(records(), conn, operatorCode, parent)
{
    // Runs once the base frame holds the table.
    FormCreate();
}
