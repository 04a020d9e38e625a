#include "PubSelectZy.h"

namespace {

// Module-wide state of the staff picker. The pickers are a static library that every
// plug-in links, so each plug-in has its own copy of this state, shared by all the staff
// pickers that plug-in creates and kept until it is unloaded.
PubSelectState state;

} // namespace

const PubSelectTable &TFrmPubSelectZy::table()
{
    // The staff type goes in as the second bound value of every statement.
    static const PubSelectTable t{
        .modes = {{PubSelectBy::Code, false,
                   "select f_Zybm from tbzyda where f_Zybm like ? and f_zylx=?",
                   "select f_Zybm,f_Zymc from tbzyda where f_zybm like ? and f_Zylx=?"},
                  {PubSelectBy::Name, true,
                   "select f_Zybm from tbzyda where f_Zymc like ? and f_zylx=?",
                   "select f_Zybm,f_Zymc from tbzyda where f_zymc like ? and f_zylx=?"}},
        .exactCode = "select f_Zybm from tbzyda where f_Zybm=? and f_zylx=?",
        .nameOfCode = "select f_zymc from tbzyda where f_Zybm=? and f_zylx=?",
        .mnemonicOfCode = {},
        .byStaffType = true,
        .className = "TFrmPubSelectZy",
        .clientSize = {356, 218},
        .caption = "选择职员-----(↑↓选择,ENTER确认,ESC取消)",
        .hCol = {"职员编码", "职员名称"},
        .widths = {149, 176},
    };
    return t;
}

TFrmPubSelectZy::TFrmPubSelectZy(QWidget *owner) : TFrmPubSelect(table(), state, owner) {}

int TFrmPubSelectZy::CheckInput(int StaffType, QString &Code, QString &Name, int Mode)
{
    state.staffType = StaffType;
    QString mnemonic;
    return m_lookup.checkInput(Code, mnemonic, Name, Mode);
}

int TFrmPubSelectZy::GetSelected(QString &Code, QString &Name) const
{
    QString mnemonic;
    return m_lookup.getSelected(Code, mnemonic, Name);
}

void TFrmPubSelectZy::GetZymc(const QString &Code, QString &Name)
{
    Name = m_lookup.nameOf(Code);
}
