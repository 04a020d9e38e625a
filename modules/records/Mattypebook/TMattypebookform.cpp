#include "TMattypebookform.h"

#include "FieldKeys.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

const RecordsTable &TMattypebookform::records()
{
    static const RecordsTable t{
        .className = "TMattypebookform",
        .caption = "材料类型档案",
        // Also names the column options, "Software\Zorrel\PubOption\材料类型档案" in ColumnOptions.
        .moduleName = "材料类型档案",
        .logModule = "材料类型档案",
        .openLog = "进入材料类型档案模块",
        .closeLog = {},
        .treeHeading = "类型编码和名称",
        .fieldHeading = "材料类型内容",
        .root = "所有材料类型",
        .queryRoot = "查询材料类型档案",
        .nodeSeparator = " ",
        .codeField = "f_lxbm",
        .nameField = "f_lxmc",
        .table = "tbda_cllx",
        .listAll = "select * from tbda_cllx",
        .selectOne = "select * from tbda_cllx where f_lxbm=?",
        .insert = "insert into tbda_cllx (f_lxbm,f_lxmc,f_bz) values (?,?,?)",
        .update = "update tbda_cllx set f_lxmc=?,f_bz=? where f_lxbm=?",
        .remove = "delete from tbda_cllx where f_lxbm=?",
        .codeExists =
            [](Connection &c, const QString &code) {
                return c.scalar("select Count(*) as CountNum from tbda_cllx where f_lxbm=?", {code})
                           .toInt() > 0;
            },
        .columns = {{"类型编码", "f_lxbm", 0}, {"类型名称", "f_lxmc", 0}, {"备注", "f_bz", 0}},
        .keys = recordsKeysFull(),
        .exitQuestion = {},
        .exitCaption = {},
        .proposal = RecordsTable::Proposal::SameLength,
        .query = true,
        .refreshClearsQuery = false,
        .querySelect = {},
        .queryGroup = {},
        .queryNodeSeparator = " ",
        .printTitle = "材料类型档案",
        .printDate = RecordsTable::PrintDate::Server,
        .fullReport = false,
        .reportMode = 1,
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
    EdtLxbm = newEdit("EdtLxbm", 15);
    EdtLxbm->setEnabled(false);
    EdtLxmc = newEdit("EdtLxmc", 60);
    EdtBz = newEdit("EdtBz", 40);
    addFieldRow(QStringLiteral("类型编码："), {EdtLxbm});
    addFieldRow(QStringLiteral("类型名称："), {EdtLxmc});
    const int row = addFieldRow(QStringLiteral("备    注："), {EdtBz});
    LblNote =
        new QLabel(QStringLiteral("注意：材料类型分类以可以一起称为准！"), EdtBz->parentWidget());
    LblNote->setObjectName(QStringLiteral("LblNote"));
    LblNote->setStyleSheet(QStringLiteral("color: red;"));
    fieldLayout()->addWidget(LblNote, row + 1, 0, 1, 2);

    auto *keys = new FieldKeys(this);
    for (QLineEdit *e : {EdtLxbm, EdtLxmc, EdtBz})
        keys->add(e);

    FormCreate();
}

void TMattypebookform::showFields(const QVariantMap &row)
{
    EdtLxbm->setText(row.value("f_lxbm").toString());
    EdtLxmc->setText(row.value("f_lxmc").toString());
    EdtBz->setText(row.value("f_bz").toString());
}

void TMattypebookform::clearFields()
{
    for (QLineEdit *e : {EdtLxbm, EdtLxmc, EdtBz})
        e->clear();
}

QVariantList TMattypebookform::insertValues() const
{
    return {EdtLxbm->text(), EdtLxmc->text(), EdtBz->text()};
}

QVariantList TMattypebookform::updateValues() const
{
    return {EdtLxmc->text(), EdtBz->text(), EdtLxbm->text()};
}

void TMattypebookform::clearForAdd()
{
    EdtLxmc->clear();
}
