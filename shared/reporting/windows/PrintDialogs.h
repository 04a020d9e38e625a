#pragma once

// The small modal dialogs of the report window: the print dialog of the preview's "打印"
// (TFrmBeginPrint), the direct-print dialog of OnlyPrint with its layout choice
// (TFrmOnlyPrint), the layout-name dialog of "存盘" (TFrmPrintSaveWay) and the export choice
// of "方案导出" (TFrmOutWaySelect). Each is made, shown through Modal::exec and freed by its
// opener.

#include <QDialog>

class NumberBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TFrmPrint;

// What the two print dialogs share: printer, range, copies, scale and odd/even choice.
class TPrintDialogBase : public QDialog
{
    Q_OBJECT
public:
    QComboBox *CmbPrintName = nullptr;
    QComboBox *CmbWay = nullptr; // direct-print dialog only
    QRadioButton *RdoAll = nullptr;
    QRadioButton *RdoCur = nullptr; // print dialog only
    QRadioButton *RdoGroup = nullptr;
    QLineEdit *EdtFrom = nullptr;
    QLineEdit *EdtTo = nullptr;
    NumberBox *EdtCopies = nullptr;
    NumberBox *EdtScale = nullptr;
    QComboBox *CmbPrint = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

protected:
    TPrintDialogBase(TFrmPrint *report, bool withWay, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    // The range check of "页码范围(&G)"; shows the range message when it fails.
    bool rangeValid();
    // Prints; a failure is shown and the dialog stays open.
    void print(int from, int to, const QString &wayName);
    virtual void BtnOkClick() = 0;

    TFrmPrint *m_report;

private:
    void rangeChosen();
};

class TFrmBeginPrint : public TPrintDialogBase
{
    Q_OBJECT
public:
    explicit TFrmBeginPrint(TFrmPrint *report, QWidget *parent = nullptr);

protected:
    void BtnOkClick() override;
};

class TFrmOnlyPrint : public TPrintDialogBase
{
    Q_OBJECT
public:
    // The layout entries are the report window's.
    explicit TFrmOnlyPrint(TFrmPrint *report, QWidget *parent = nullptr);

protected:
    void BtnOkClick() override;

private:
    void CmbWayClick(int index);
};

class TFrmPrintSaveWay : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmPrintSaveWay(QWidget *parent = nullptr);
    QComboBox *CmbWay;
};

class TFrmOutWaySelect : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmOutWaySelect(QWidget *parent = nullptr);
    QListWidget *LstWay;
    bool OK = false;
    QStringList checkedWays() const;

private:
    void BtnOkClick();
};
