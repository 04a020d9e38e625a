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
#include <array>
#include <functional>

class NumberBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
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
    // The controls every list tab (head lines, foot lines, free lines, free texts) starts
    // with, the four-box position of a free line or text, and the controls that are
    // enabled only while the tab's list has an entry.
    struct EntryTab
    {
        NumberBox *index = nullptr;
        QPushButton *insert = nullptr;
        QPushButton *remove = nullptr;
        QCheckBox *visible = nullptr;
        QCheckBox *overPrint = nullptr;
        std::array<NumberBox *, 4> position{};
        QVector<QWidget *> switched;
        std::function<void()> show; // shows the entry the index names
    };

    // The controls of the head tab or the foot tab.
    struct HeadTab : EntryTab
    {
        QVector<HeadRec> *list = nullptr;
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

    // A list tab's first row: "索引：" with the index box ("Edt" + prefix + "Index"); with
    // button texts, the insert and delete buttons ("BtnInsert"/"BtnDelete" + prefix); "可见"
    // and "套打时打印" ("Chk" + prefix + "Visible"/"OverPrint").
    QHBoxLayout *buildEntryRow(EntryTab &tab, QWidget *page, const QString &prefix,
                               const QString &insertText = QString(),
                               const QString &deleteText = QString());
    // The group "位置" of a free line or text: two corners, X and Y of each, boxes named
    // `names`, the first X box followed by "毫米" where `millimetre` says so.
    template <class Rec>
    QGroupBox *buildPosition(EntryTab &tab, QVector<Rec> &list, QWidget *page,
                             const std::array<std::pair<const char *, double Rec::*>, 4> &boxes,
                             const QString &first, const QString &second, bool millimetre);
    // Connects the index, "可见" and "套打时打印" to the entry of `list` the index names.
    template <class Rec> void bindEntry(EntryTab &tab, QVector<Rec> &list);
    template <class Rec> void insertEntry(EntryTab &tab, QVector<Rec> &list, const Rec &fresh);
    template <class Rec> void deleteEntry(EntryTab &tab, QVector<Rec> &list);
    template <class Rec> const Rec *showEntry(const EntryTab &tab, const QVector<Rec> &list);
    void showPosition(const EntryTab &tab, const std::array<double, 4> &values);
    static void enableEntryTab(const EntryTab &tab, bool on);
    static void resetEntryTab(const EntryTab &tab, int count);

    void showHead(HeadTab &tab);
    void showLine();
    void showText();
    void fillColumnGrid();
    void placeWidthBox();
    void updateTableEnables();

    bool chooseFont(QWidget *sample, ReportFont &font);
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
    EntryTab m_line;
    NumberBox *EdtLnWidth = nullptr;
    QPushButton *BtnLineColor = nullptr;
    TLineSample *m_lineSample = nullptr;

    // "文字"
    EntryTab m_text;
    QPlainTextEdit *MemText = nullptr;
    QPushButton *BtnTextFont = nullptr;
    QCheckBox *ChkTextBack = nullptr;
    QComboBox *CmbTextAlign = nullptr;
    QTextEdit *MemTextSample = nullptr;
};
