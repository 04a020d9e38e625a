#include "TMatbookform.h"

#include "FieldKeys.h"
#include "Messages.h"
#include "Modal.h"
#include "NumberFormat.h"
#include "PubSelectLx.h"
#include "PubUnitModule.h"

#include <QLineEdit>

const RecordsTable &TMatbookform::records()
{
    static const RecordsTable t{
        .className = "TMatbookform",
        .caption = "材料档案",
        // Also names the column options, "Software\Zorrel\PubOption\材料档案" in ColumnOptions.
        .moduleName = "材料档案",
        .logModule = "材料档案",
        .openLog = "进入材料档案模块",
        .closeLog = {},
        .treeHeading = "材料编码和名称",
        .fieldHeading = "材料内容",
        .root = "所有材料",
        .queryRoot = "查询材料档案",
        .nodeSeparator = " ",
        .codeField = "f_clbm",
        .nameField = "f_clmc",
        .table = "tbda_cl",
        .listAll = "select * from tbda_cl",
        .selectOne = "select * from tbda_cl where f_clbm=?",
        .insert = "insert into tbda_cl (f_clbm,f_clmc,f_zjf,f_lxbm,f_clcd,f_bz) "
                  "values (?,?,?,?,?,?)",
        .update = "update tbda_cl set f_clmc=?,f_zjf=?,f_lxbm=?,f_clcd=?,f_bz=? where f_clbm=?",
        .remove = "delete from tbda_cl where f_clbm=?",
        .codeExists = [](Connection &c,
                         const QString &code) { return MaterialCodeExists(c, code); },
        .columns = {{"材料编码", "f_clbm", 0},
                    {"材料名称", "f_clmc", 0},
                    {"助记符", "f_zjf", 0},
                    {"材料类型编码", "f_lxbm", 0},
                    {"材料纯度", "f_clcd", 1},
                    {"备注", "f_bz", 0}},
        .keys = recordsKeysFull(),
        .exitQuestion = {},
        .exitCaption = {},
        .proposal = RecordsTable::Proposal::SameLength,
        .query = true,
        .refreshClearsQuery = true,
        .querySelect = {},
        .queryGroup = {},
        .queryNodeSeparator = " ",
        .printTitle = "材 料 档 案",
        .printDate = RecordsTable::PrintDate::Server,
        .fullReport = false,
        .reportMode = 1,
        .helpLines = {"快捷键：", "", "=================================================", "",
                      "        F1    帮助            ", "        F4    增加材料档案    ",
                      "        F2    保存材料档案    ", "        F3    删除材料档案    ",
                      "        F5    查询材料档案    ", "        F6    刷新            ",
                      "        F8    打印预览        ", "        F9    打印            ",
                      "        ESC   关闭            "},
    };
    return t;
}

TMatbookform::TMatbookform(Connection &conn, const QString &operatorCode, QWidget *parent)
    : TRecordsForm(records(), conn, operatorCode, parent)
{
    EdtClbm = newEdit("EdtClbm", 15);
    EdtClbm->setEnabled(false);
    EdtClmc = newEdit("EdtClmc", 60);
    EdtZjf = newEdit("EdtZjf", 30);
    EdtLxbm = newEdit("EdtLxbm", 30);
    EdtLxmc = newEdit("EdtLxmc", 30);
    EdtLxmc->setReadOnly(true);
    EdtClcd = newEdit("EdtClcd", 30);
    EdtBz = newEdit("EdtBz", 40);
    addFieldRow(QStringLiteral("材料编码："), {EdtClbm});
    addFieldRow(QStringLiteral("材料名称："), {EdtClmc});
    addFieldRow(QStringLiteral("助 记 符："), {EdtZjf});
    addFieldRow(QStringLiteral("材料类型："), {EdtLxbm, EdtLxmc});
    addFieldRow(QStringLiteral("材料纯度："), {EdtClcd});
    addFieldRow(QStringLiteral("备    注："), {EdtBz});

    m_keys = new FieldKeys(this);
    for (QLineEdit *e : {EdtClbm, EdtClmc, EdtZjf, EdtClcd, EdtBz})
        m_keys->add(e);
    for (QLineEdit *e : {EdtLxbm, EdtLxmc})
        m_keys->add(e, FieldKeys::Enter::Action, [this] { guarded([this] { EdtLxbmKeyDown(); }); });

    FormCreate();
}

void TMatbookform::showFields(const QVariantMap &row)
{
    EdtClbm->setText(row.value("f_clbm").toString());
    EdtClmc->setText(row.value("f_clmc").toString());
    EdtZjf->setText(row.value("f_zjf").toString());
    const QString type = row.value("f_lxbm").toString();
    EdtLxbm->setText(type);
    const Dataset ds = m_conn.query("select * from tbda_cllx where f_lxbm=?", {type});
    EdtLxmc->setText(ds.isEmpty() ? QString() : ds.asString("f_lxmc"));
    // The purity with as many decimals as the ratio parameter says, at least three (a
    // purity such as 0.999 must read as such). The stored value is kept as loaded until
    // the box is edited, so saving another field never rounds it.
    bool ok = false;
    int decimals = ReadSysParam(m_conn, "JB_BLJD", QString()).trimmed().toInt(&ok);
    if (!ok || decimals < 0)
        decimals = 0;
    const double purity = row.value("f_clcd").toDouble();
    EdtClcd->setText(formatNumber(purity, qBound(MinPurityDecimals, decimals, 15)));
    m_loadedPurity = {purity, EdtClcd->text()};
    EdtBz->setText(row.value("f_bz").toString());
}

void TMatbookform::clearFields()
{
    for (QLineEdit *e : {EdtClbm, EdtClmc, EdtZjf, EdtLxbm, EdtLxmc, EdtClcd, EdtBz})
        e->clear();
    m_loadedPurity.reset();
}

void TMatbookform::clearForAdd()
{
    EdtClmc->clear();
    EdtZjf->clear();
}

double TMatbookform::purity() const
{
    if (m_loadedPurity && EdtClcd->text() == m_loadedPurity->second)
        return m_loadedPurity->first;
    // Text that is no number is stored as 0.
    return parseNumber(EdtClcd->text());
}

bool TMatbookform::checkFields()
{
    if (!isValidAmount(purity())) {
        Messages::showMessage(QStringLiteral("材料纯度超出范围！"), this);
        EdtClcd->setFocus();
        return false;
    }
    return true;
}

QVariantList TMatbookform::insertValues() const
{
    return {EdtClbm->text(), EdtClmc->text(), EdtZjf->text(),
            EdtLxbm->text(), purity(),        EdtBz->text()};
}

QVariantList TMatbookform::updateValues() const
{
    return {EdtClmc->text(), EdtZjf->text(), EdtLxbm->text(),
            purity(),        EdtBz->text(),  EdtClbm->text()};
}

void TMatbookform::EdtLxbmKeyDown()
{
    TFrmPubSelectLx picker(this);
    picker.SetConn(m_conn);
    QString code = EdtLxbm->text();
    QString name = EdtLxmc->text();
    if (picker.CheckInput(code, name, 0) == 1) {
        Modal::exec(picker);
        if (picker.GetSelected(code, name) == 1) {
            EdtLxbm->setText(code);
            EdtLxmc->setText(name);
        }
        return;
    }
    EdtLxbm->setText(code);
    EdtLxmc->setText(name);
    if (!code.isEmpty())
        FieldKeys::moveFocus(EdtLxmc, true);
}
