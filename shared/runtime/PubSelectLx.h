#pragma once

#include "PubSelectForm.h"

// The material-type picker over tbda_cllx: code and name. One test only, on the code
// (mode 0). The materials and process-step windows and the weight-total and planned-loss
// query windows use it; each plug-in keeps its own choice and filter.
class TFrmPubSelectLx : public TFrmPubSelect
{
    Q_OBJECT
public:
    explicit TFrmPubSelectLx(QWidget *owner = nullptr);

    int CheckInput(QString &Code, QString &Name, int Mode);
    int GetSelected(QString &Code, QString &Name) const;
    QString GetLxmc(const QString &Code);

    static const PubSelectTable &table();
};
