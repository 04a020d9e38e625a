#pragma once

#include "PubSelectForm.h"

// The material picker over tbda_cl: code, mnemonic and name. Modes of CheckInput: 0 code,
// 1 mnemonic, 2 name (names that begin with the text).
class TFrmPubSelectCl : public TFrmPubSelect
{
    Q_OBJECT
public:
    explicit TFrmPubSelectCl(QWidget *owner = nullptr);

    void GetClmc(const QString &Code, QString &Name);
    void GetZjf(const QString &Code, QString &Mnemonic);

    static const PubSelectTable &table();
};
