#include "TFrmSystemConfig.h"

#include "DialogFrame.h"
#include "FieldKeys.h"
#include "UntPublic.h"

#include <QLineEdit>
#include <QPushButton>

TFrmSystemConfig::TFrmSystemConfig(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSystemConfig"));
    setWindowTitle(QStringLiteral("系统参数设置"));

    BtnSave = DialogFrame::button(this, QStringLiteral("保存所有设置(&S)"), "BtnSave");
    BtnQuit = DialogFrame::button(this, QStringLiteral("退出(&Q)"), "BtnQuit");
    BtnSave->setAutoDefault(false);
    BtnQuit->setAutoDefault(false);

    struct Def
    {
        const char *name;
        const char *label;
        const char *field;
        QLineEdit **edit;
        const char *defaultValue;
    };
    const Def defs[] = {
        {"DW_DWMC", "单位名称：", "EdtDwmc", &EdtDwmc, ""},
        {"DW_SH", "税    号：", "EdtSh", &EdtSh, ""},
        {"DW_ZH", "帐    号：", "EdtZh", &EdtZh, ""},
        {"DW_KHH", "开 户 行：", "EdtKhh", &EdtKhh, ""},
        {"DW_DWDZ", "单位地址：", "EdtDwdz", &EdtDwdz, ""},
        {"DW_FRDB", "法人代表：", "EdtFrdb", &EdtFrdb, ""},
        {"DW_LXDH", "联系电话：", "EdtLxdh", &EdtLxdh, ""},
        {"DW_CZ", "传    真：", "EdtCz", &EdtCz, ""},
        {"DW_EMAIL", "E - MAIL：", "EdtEmail", &EdtEmail, ""},
        {"JB_QYNY", "启用年月：", "EdtQyny", &EdtQyny, ""},
        {"JB_DQNY", "当前年月：", "EdtDqny", &EdtDqny, ""},
        {"JB_KPDH", "开票点号：", "Edtkpdh", &Edtkpdh, "AAA"},
        {"JB_SLJD", "数量精度：", "EdtSljd", &EdtSljd, "2"},
        {"JB_ZLJD", "重量精度：", "EdtDjjd", &EdtDjjd, "2"},
        {"JB_BLJD", "比率精度：", "EdtSjjd", &EdtSjjd, "2"},
    };

    QList<QPair<QString, QWidget *>> rows;
    for (const Def &d : defs) {
        QLineEdit *e = DialogFrame::field(this, d.field);
        *d.edit = e;
        m_params.append({QString::fromLatin1(d.name), e});
        m_defaults.append(QString::fromUtf8(d.defaultValue));
        rows.append({QString::fromUtf8(d.label), e});
    }
    DialogFrame::lay(this, rows, {BtnSave, BtnQuit}, 2);
    // The company name and the invoicing point show seven Chinese characters whole.
    for (QLineEdit *e : {EdtDwmc, Edtkpdh})
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(7, QChar(0x56fd))) +
                           FieldPadding);
    // The periods are set when the database is made, changed by the month end only.
    EdtQyny->setEnabled(false);
    EdtDqny->setEnabled(false);

    // Tab order: the buttons, then the fields in the order of the table.
    QWidget *prev = BtnSave;
    setTabOrder(BtnSave, BtnQuit);
    prev = BtnQuit;
    for (const Param &p : m_params) {
        setTabOrder(prev, p.field);
        prev = p.field;
    }

    auto *keys = new FieldKeys(this);
    for (const Param &p : m_params) {
        if (p.field == EdtSjjd)
            keys->add(p.field, FieldKeys::Enter::NextThenAction, [this] { BtnSaveClick(); });
        else
            keys->add(p.field);
    }
    keys->add(BtnSave, FieldKeys::Enter::Ignore);
    keys->add(BtnQuit, FieldKeys::Enter::Ignore);

    connect(BtnSave, &QPushButton::clicked, this, &TFrmSystemConfig::BtnSaveClick);
    connect(BtnQuit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmSystemConfig::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_read) {
        m_read = true;
        readParams();
        BtnSave->setFocus();
    }
}

void TFrmSystemConfig::readParams()
{
    for (int i = 0; i < m_params.size(); ++i)
        m_params.at(i).field->setText(ReadSysParam(m_params.at(i).name, m_defaults.at(i)));
}

void TFrmSystemConfig::BtnSaveClick()
{
    // One statement at a time, the texts as they stand; a failure leaves the window open.
    // The periods are the month end's alone: written back from a window left open across a
    // close, they would reopen the closed period behind its back.
    for (const Param &p : m_params)
        if (p.field != EdtQyny && p.field != EdtDqny)
            WriteSysParam(p.name, p.field->text());
    accept();
}
