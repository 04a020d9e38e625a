#include "PubSelectLx.h"

namespace {

// Module-wide state of the material-type picker: one copy per plug-in, shared by every
// material-type picker that plug-in creates and kept until it is unloaded.
PubSelectState state;

} // namespace

const PubSelectTable &TFrmPubSelectLx::table()
{
    // Without a code filter the pattern is "%", which lists every type.
    static const PubSelectTable t{
        .modes = {{PubSelectBy::Code, false, "select f_lxbm from tbda_cllx where f_lxbm like ?",
                   "select f_lxbm,f_lxmc from tbda_cllx where f_lxbm like ?"}},
        .exactCode = "select f_lxbm from tbda_cllx where f_lxbm=?",
        .nameOfCode = "select f_lxmc from tbda_cllx where f_lxbm=?",
        .mnemonicOfCode = {},
        .byStaffType = false,
        .className = "TFrmPubSelectLx",
        .clientSize = {362, 235},
        .caption = "选择材料类型-----(↑↓选择,ENTER确认,ESC取消)",
        .hCol = {"材料类型编码", "材料类型名称"},
        .widths = {150, 182},
    };
    return t;
}

TFrmPubSelectLx::TFrmPubSelectLx(QWidget *owner) : TFrmPubSelect(table(), state, owner) {}

int TFrmPubSelectLx::CheckInput(QString &Code, QString &Name, int Mode)
{
    QString mnemonic;
    return m_lookup.checkInput(Code, mnemonic, Name, Mode);
}

int TFrmPubSelectLx::GetSelected(QString &Code, QString &Name) const
{
    QString mnemonic;
    return m_lookup.getSelected(Code, mnemonic, Name);
}

QString TFrmPubSelectLx::GetLxmc(const QString &Code)
{
    return m_lookup.nameOf(Code);
}
