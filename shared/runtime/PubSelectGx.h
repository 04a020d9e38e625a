#pragma once

#include "PubSelectForm.h"

// The process-step picker over tbda_gx: code, mnemonic and name. Modes of CheckInput: 0 code,
// 1 mnemonic, 2 name (names that begin with the text).
class TFrmPubSelectGx : public TFrmPubSelect
{
    Q_OBJECT
public:
    explicit TFrmPubSelectGx(QWidget *owner = nullptr);

    void GetGxmc(const QString &Code, QString &Name);
    void GetZjf(const QString &Code, QString &Mnemonic);

    static const PubSelectTable &table();
};
