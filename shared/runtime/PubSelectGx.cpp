#include "PubSelectGx.h"

namespace {

// Module-wide state of the process-step picker. The pickers are a static library that every
// plug-in links, so each plug-in has its own copy of this state, shared by all the
// process-step pickers that plug-in creates and kept until it is unloaded.
PubSelectState state;

} // namespace

const PubSelectTable &TFrmPubSelectGx::table()
{
    static const PubSelectTable t{
        .modes = {{PubSelectBy::Code, false, "select f_gxbm from tbda_gx where f_gxbm like ?",
                   "select f_gxbm,f_zjf,f_gxmc from tbda_gx where f_gxbm like ?"},
                  {PubSelectBy::Mnemonic, false, "select f_gxbm from tbda_gx where f_zjf like ?",
                   "select f_gxbm,f_zjf,f_gxmc from tbda_gx where f_zjf like ?"},
                  {PubSelectBy::Name, false, "select f_gxbm from tbda_gx where f_gxmc like ?",
                   "select f_gxbm,f_zjf,f_gxmc from tbda_gx where f_gxmc like ?"}},
        .exactCode = "select f_gxbm from tbda_gx where f_gxbm=?",
        .nameOfCode = "select f_gxmc from tbda_gx where f_gxbm=?",
        .mnemonicOfCode = "select f_zjf from tbda_gx where f_gxbm=?",
        .byStaffType = false,
        .className = "TFrmPubSelectGx",
        .clientSize = {401, 225},
        .caption = "选择工序-----(↑↓选择,ENTER确认,ESC取消)",
        .hCol = {"工序编码", "助记符", "工序名称"},
        .widths = {95, 114, 160},
    };
    return t;
}

TFrmPubSelectGx::TFrmPubSelectGx(QWidget *owner) : TFrmPubSelect(table(), state, owner) {}

void TFrmPubSelectGx::GetGxmc(const QString &Code, QString &Name)
{
    Name = m_lookup.nameOf(Code);
}

void TFrmPubSelectGx::GetZjf(const QString &Code, QString &Mnemonic)
{
    Mnemonic = m_lookup.mnemonicOf(Code);
}
