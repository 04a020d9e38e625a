/*
 * Describes the materials records window over tbda_cl and adds to the shared records frame its
 * material-type handling and purity display. records() builds one static RecordsTable, which the
 * constructor hands to TRecordsForm. showFields, clearFields, fieldValue and purity() together
 * keep a loaded purity exact until its box is edited, and checkFields refuses a purity that
 * isValidAmount rejects. EdtLxbmKeyDown, reached through fieldAction, fills the type code and name
 * from the material-type picker.
 */
#include "TMatbookform.h"

#include "Messages.h"
#include "Modal.h"
#include "NumberFormat.h"
#include "PubSelectLx.h"
#include "PubUnitModule.h"

#include <QLineEdit>

QString TMatbookform::typeChangeRefusedText()
{
    return QStringLiteral("该材料在本帐期已有单据，单据是按原材料类型记帐的，改变材料类型会使合计"
                          "与单据不符而无法结转下月！请在结转下月后再修改材料类型。");
}

const RecordsTable &TMatbookform::records()
{
    using F = RecordsField;
    // Built on the first call and shared by every window instance.
    static const RecordsTable t{
        .className = "TMatbookform",
        .caption = "材料档案",
        // Also names the column options, "Software\Zorrel\PubOption\材料档案" in ColumnOptions.
        .moduleName = "材料档案",
        .logModule = "材料档案",
        .openLog = "进入材料档案模块",
        .treeHeading = "材料编码和名称",
        .fieldHeading = "材料内容",
        .root = "所有材料",
        .queryRoot = "查询材料档案",
        .codeField = "f_clbm",
        .nameField = "f_clmc",
        .table = "tbda_cl",
        .codeExists = [](Connection &c,
                         const QString &code) { return MaterialCodeExists(c, code); },
        // The totals of this period's slips hold the material's type as they were booked:
        // the type stays until the month is closed.
        .updateRefusal = [](Connection &c, const QString &code,
                            const QVariantMap &written) -> QString {
            // Counts the stored row only when its type differs from the type being written.
            // Through coalesce, a null stored type compares as empty text.
            const bool changed =
                c.scalar("select count(*) from tbda_cl where f_clbm = ? and "
                         "coalesce(f_lxbm, '') <> ?",
                         {code, written.value("f_lxbm").toString()})
                    .toInt() > 0;
            // Refuses only when the type changes and the material is in this period's slips. An
            // empty text lets the update go ahead.
            return changed && MaterialInPeriodSlips(c, code) ? typeChangeRefusedText()
                                                             : QString();
        },
        .fields = {{"EdtClbm", "材料编码：", "f_clbm", 15, F::Code},
                   {"EdtClmc", "材料名称：", "f_clmc", 60, F::Name},
                   {"EdtZjf", "助 记 符：", "f_zjf", 30, F::Cleared},
                   {"EdtLxbm", "材料类型：", "f_lxbm", 30, F::Kept, FieldKeys::Enter::Action},
                   {"EdtLxmc", {}, {}, 30, F::Shown, FieldKeys::Enter::Action},
                   {"EdtClcd", "材料纯度：", "f_clcd", 30, F::Kept},
                   {"EdtBz", "备    注：", "f_bz", 40, F::Kept}},
        .columns = {{"材料编码", "f_clbm", 0},
                    {"材料名称", "f_clmc", 0},
                    {"助记符", "f_zjf", 0},
                    {"材料类型编码", "f_lxbm", 0},
                    {"材料纯度", "f_clcd", 1},
                    {"备注", "f_bz", 0}},
        .keys = recordsKeysFull(),
        .printTitle = "材 料 档 案",
        .helpLines = {"快捷键：", "", "=================================================", "",
                      "        F1    帮助            ", "        F4    增加材料档案    ",
                      "        F2    保存材料档案    ", "        F3    删除材料档案    ",
                      "        F5    查询材料档案    ", "        F6    刷新            ",
                      "        F8    打印预览        ", "        F9    打印            ",
                      "        ESC   关闭            "},
    };
    return t;
}

// The three edit pointers are looked up by object name after the base frame has been built from
// records(). FormCreate runs in the body, once they are set.
TMatbookform::TMatbookform(Connection &conn, const QString &operatorCode, QWidget *parent)
    : TRecordsForm(records(), conn, operatorCode, parent), EdtLxbm(edit("EdtLxbm")),
      EdtLxmc(edit("EdtLxmc")), EdtClcd(edit("EdtClcd"))
{
    FormCreate();
}

void TMatbookform::showFields(const QVariantMap &row)
{
    TRecordsForm::showFields(row);
    // A type code with no row in tbda_cllx leaves the name box empty.
    const Dataset ds =
        m_conn.query("select * from tbda_cllx where f_lxbm=?", {row.value("f_lxbm").toString()});
    EdtLxmc->setText(ds.isEmpty() ? QString() : ds.asString("f_lxmc"));
    // The purity with as many decimals as the ratio parameter says, at least three (a
    // purity such as 0.999 must read as such). The stored value is kept as loaded until
    // the box is edited, so saving another field never rounds it.
    bool ok = false;
    // Example: a parameter of "2" is raised to MinPurityDecimals, giving 3 decimals, and "6" gives
    // 6. A non-number or a negative value falls to 0 and then to 3, and anything above 15 is
    // capped at 15.
    int decimals = ReadSysParam(m_conn, "JB_BLJD", QString()).trimmed().toInt(&ok);
    if (!ok || decimals < 0)
        decimals = 0;
    const double purity = row.value("f_clcd").toDouble();
    EdtClcd->setText(formatNumber(purity, qBound(MinPurityDecimals, decimals, 15)));
    m_loadedPurity = {purity, EdtClcd->text()};
}

void TMatbookform::clearFields()
{
    TRecordsForm::clearFields();
    // Without a loaded record, purity() always parses the box text.
    m_loadedPurity.reset();
}

QVariant TMatbookform::fieldValue(const RecordsField &field) const
{
    // Only the purity box bypasses the base frame's field value.
    return field.objectName == EdtClcd->objectName() ? purity() : TRecordsForm::fieldValue(field);
}

double TMatbookform::purity() const
{
    // Example: a stored 0.99945 shown as "0.999" is saved back as 0.99945 while the text is
    // unchanged. Typing "0.9995" makes the parsed value count instead.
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

void TMatbookform::EdtLxbmKeyDown()
{
    TFrmPubSelectLx picker(this);
    picker.SetConn(m_conn);
    QString code = EdtLxbm->text();
    QString name = EdtLxmc->text();
    // When CheckInput answers 1, the picker opens and the boxes change only if GetSelected answers
    // 1. Otherwise the code and name as CheckInput left them are written back, and focus moves on
    // from the name box once a code is set.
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
