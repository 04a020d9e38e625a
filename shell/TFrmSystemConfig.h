#pragma once

#include <QDialog>
#include <QVector>

class QLineEdit;
class QPushButton;

// The system-parameters window: the fifteen rows of tbSysMsg that the client edits, read
// on show and written one by one on save, but for the two periods, which it only shows.
class TFrmSystemConfig : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmSystemConfig(QWidget *parent = nullptr);

    QLineEdit *EdtDwmc, *EdtSh, *EdtZh, *EdtKhh, *EdtDwdz, *EdtFrdb, *EdtLxdh, *EdtCz, *EdtEmail;
    QLineEdit *EdtQyny, *EdtDqny, *Edtkpdh, *EdtSljd, *EdtDjjd, *EdtSjjd;
    QPushButton *BtnSave;
    QPushButton *BtnQuit;

    // Parameter name and field, in the order of the save.
    struct Param
    {
        QString name;
        QLineEdit *field;
    };
    QVector<Param> params() const { return m_params; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // A line edit's frame and text margins, in pixels.
    static constexpr int FieldPadding = 16;
    void BtnSaveClick();
    void readParams();

    QVector<Param> m_params;
    QVector<QString> m_defaults;
    bool m_read = false;
};
