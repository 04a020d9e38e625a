#pragma once

// The layout editor "打印参数设置": edits the layout a report window shows (paper,
// orientation, margins, table settings, columns, head and foot lines, free lines and free
// texts) on a working copy. "应用" writes the copy back into the report window and repaints
// its preview, "确定" applies and closes, "取消" closes and leaves the report window as it
// was. Opened by the report window's "参数", which owns it and frees it after showing it.

#include "ReportSettings.h"

#include <QDialog>
#include <QHash>
#include <QVector>

class NumberBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTextEdit;
class TFrmPrint;
class TKvStringGrid;
class TLineSample;
class THPrinter;

class TFrmKvPrintConfig : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmKvPrintConfig(TFrmPrint *report, QWidget *parent = nullptr);
    ~TFrmKvPrintConfig() override;

    TFrmPrint *ReportWindow;

    // The working copy of the lists; the page and table settings live in the controls.
    QVector<HeadRec> heads, feet;
    QVector<LineRec> lines;
    QVector<TextRec> texts;

    // Fills every control from the report window (also run when the dialog is shown).
    void FormShow();
    // Writes the dialog's state into the report window; refuses, with a message and
    // without changing anything, a layout the page engine cannot print.
    bool BtnApplyClick();
    void BtnOkClick();
    void CmbPaperNameChange();

    // The column grid: a click, a double click and a right click on its current cell.
    void GridColClick();
    void GridColDblClick();
    void GridColRightClick();
    QLineEdit *widthBox() const { return m_widthBox; }

    void BtnInsertLineClick();
    void BtnDeleteLineClick();
    void BtnInsertTextClick();
    void BtnDeleteTextClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The controls of the head tab or the foot tab.
    struct HeadTab
    {
        QVector<HeadRec> *list = nullptr;
        NumberBox *index = nullptr;
        QCheckBox *visible = nullptr;
        QCheckBox *overPrint = nullptr;
        QLabel *remark = nullptr;
        QTextEdit *sample = nullptr;
        QComboBox *align = nullptr;
        NumberBox *lrSpace = nullptr;
        NumberBox *topSpace = nullptr;
        QGroupBox *fontGroup = nullptr;
        QGroupBox *spaceGroup = nullptr;
    };

    QWidget *buildPageTab();
    QWidget *buildHeadTab(HeadTab &tab, QVector<HeadRec> *list, const QString &prefix, bool foot);
    QWidget *buildTableTab();
    QWidget *buildColumnTab();
    QWidget *buildLineTab();
    QWidget *buildTextTab();
    NumberBox *numberBox(const QString &name, int minimum, int maximum, QWidget *parent);
    // Shows a real value: the text rounded to one decimal, the up-down the whole number.
    // A page or table box remembers the value until the user edits it.
    void showReal(NumberBox *box, double value, bool keep = false);
    double real(NumberBox *box) const;
    void ring(const QVector<QWidget *> &edits);

    void showHead(HeadTab &tab);
    void enableHeadTab(HeadTab &tab, bool on);
    void showLine();
    void enableLineTab(bool on);
    void showText();
    void enableTextTab(bool on);
    void fillColumnGrid();
    void placeWidthBox();
    void updateTableEnables();

    bool chooseFont(QTextEdit *sample, ReportFont &font);
    bool chooseFont(QLabel *sample, ReportFont &font);
    bool chooseColor(int &code);

    bool m_second;
    THPrinter *m_printer;
    QHash<NumberBox *, double> m_kept;
    QHash<QObject *, QVector<QWidget *>> m_rings;
    ReportFont m_headFont, m_footFont;

    QTabWidget *m_tabs = nullptr;
    QCheckBox *ChkDefaultWay = nullptr;
    QCheckBox *ChkOverPrint = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancal = nullptr;
    QPushButton *BtnApply = nullptr;

    // "页面"
    QComboBox *CmbPaperName = nullptr;
    NumberBox *EdtPaperWidth = nullptr;
    NumberBox *EdtPaperHeight = nullptr;
    QRadioButton *RdoVertical = nullptr;
    QRadioButton *RdoHorizontal = nullptr;
    NumberBox *EdtLeftMargin = nullptr;
    NumberBox *EdtRightMargin = nullptr;
    NumberBox *EdtTopMargin = nullptr;
    NumberBox *EdtButtomMargin = nullptr;

    // "标题", "页尾"
    HeadTab m_head, m_foot;

    // "表格"
    NumberBox *EdtLineNumber = nullptr;
    NumberBox *EdtPageGridNum = nullptr;
    NumberBox *EdtPageGridSpace = nullptr;
    QCheckBox *ChkNullLine = nullptr;
    QCheckBox *ChkColPrecition = nullptr;
    QCheckBox *ChkCapLineHeight = nullptr;
    NumberBox *EdtCapLineHeight = nullptr;
    QCheckBox *ChkContinue = nullptr;
    NumberBox *EdtContinue = nullptr;
    QCheckBox *ChkPageSum = nullptr;
    QLineEdit *EdtPageSumText = nullptr;
    NumberBox *EdtPageSumTextCol = nullptr;
    QCheckBox *ChkEndPageShowSum = nullptr;
    QCheckBox *ChkPrintZero = nullptr;
    QCheckBox *ChkPrintSection = nullptr;
    QCheckBox *ChkEveryPrintHead = nullptr;
    QCheckBox *ChkEveryPrintFoot = nullptr;
    QCheckBox *ChkOverPrintColCap = nullptr;
    TLineSample *m_tableLine = nullptr;
    NumberBox *EdtLineWidth = nullptr;
    QLabel *LblHeadFont = nullptr;
    QLabel *LblFootFont = nullptr;

    // "列属性"
    TKvStringGrid *GridCol = nullptr;
    QLineEdit *m_widthBox = nullptr;

    // "线条"
    NumberBox *EdtLineIndex = nullptr;
    QPushButton *BtnInsertLine = nullptr;
    QPushButton *BtnDeleteLine = nullptr;
    QCheckBox *ChkLineVisible = nullptr;
    QCheckBox *ChkLineOverPrint = nullptr;
    NumberBox *EdtBeginX = nullptr;
    NumberBox *EdtBeginY = nullptr;
    NumberBox *EdtEndX = nullptr;
    NumberBox *EdtEndY = nullptr;
    NumberBox *EdtLnWidth = nullptr;
    QPushButton *BtnLineColor = nullptr;
    TLineSample *m_lineSample = nullptr;

    // "文字"
    NumberBox *EdtTextIndex = nullptr;
    QPushButton *BtnInsertText = nullptr;
    QPushButton *BtnDeleteText = nullptr;
    QCheckBox *ChkTextVisible = nullptr;
    QCheckBox *ChkTextOverPrint = nullptr;
    NumberBox *EdtTextLeft = nullptr;
    NumberBox *EdtTextTop = nullptr;
    NumberBox *EdtTextRight = nullptr;
    NumberBox *EdtTextButtom = nullptr;
    QPlainTextEdit *MemText = nullptr;
    QPushButton *BtnTextFont = nullptr;
    QCheckBox *ChkTextBack = nullptr;
    QComboBox *CmbTextAlign = nullptr;
    QTextEdit *MemTextSample = nullptr;
};
