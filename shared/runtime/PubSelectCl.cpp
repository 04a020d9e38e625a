#include "PubSelectCl.h"

namespace {

// Module-wide state of the material picker. The pickers are a static library that every
// plug-in links, so each plug-in has its own copy of this state, shared by all the material
// pickers that plug-in creates and kept until it is unloaded.
PubSelectState state;

} // namespace

const PubSelectTable &TFrmPubSelectCl::table()
{
    static const PubSelectTable t{
        .modes = {{PubSelectBy::Code, false, "select f_clbm from tbda_cl where f_clbm like ?",
                   "select f_clbm,f_zjf,f_clmc from tbda_cl where f_clbm like ?"},
                  {PubSelectBy::Mnemonic, false, "select f_clbm from tbda_cl where f_zjf like ?",
                   "select f_clbm,f_zjf,f_clmc from tbda_cl where f_zjf like ?"},
                  {PubSelectBy::Name, false, "select f_clbm from tbda_cl where f_clmc like ?",
                   "select f_clbm,f_zjf,f_clmc from tbda_cl where f_clmc like ?"}},
        .exactCode = "select f_clbm from tbda_cl where f_clbm=?",
        .nameOfCode = "select f_clmc from tbda_cl where f_clbm=?",
        .mnemonicOfCode = "select f_zjf from tbda_cl where f_clbm=?",
        .byStaffType = false,
        .className = "TFrmPubSelectCl",
        .clientSize = {404, 225},
        .caption = "选择材料-----(↑↓选择,ENTER确认,ESC取消)",
        .hCol = {"材料编码", "助记符", "材料名称"},
        .widths = {95, 114, 160},
    };
    return t;
}

TFrmPubSelectCl::TFrmPubSelectCl(QWidget *owner) : TFrmPubSelect(table(), state, owner) {}

void TFrmPubSelectCl::GetClmc(const QString &Code, QString &Name)
{
    Name = m_lookup.nameOf(Code);
}

void TFrmPubSelectCl::GetZjf(const QString &Code, QString &Mnemonic)
{
    Mnemonic = m_lookup.mnemonicOf(Code);
}
