#pragma once

#include "SlipBook.h"

#include <QWidget>

class Connection;
class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;
class TKvStringGrid;

// The slip window frame every slip kind shares: toolbars, head fields, the line grid over
// the hidden grid that holds every value of every line, the totals line, maker and
// checker. It shows one entry and forwards the commands to SlipBook (or SlipPair,
// OpeningBook); everything that differs between kinds is read from the SlipKind. The
// window deletes itself when closed.
class TSlipForm : public QWidget
{
    Q_OBJECT
public:
    TSlipForm(const SlipKind &kind, Connection &conn, const QString &operatorCode,
              QWidget *parent = nullptr);

    // Routines of the window.
    void NewNote();
    void LoadNote(const QString &number);
    // 1 when saved, -1 when a check or the slip's state refused it (a message was shown).
    // A failure inside the transaction is raised to the caller. Openings save through
    // SaveOpening.
    int SaveOpening();
    int SaveNote(const QString &MakerCode, bool ReloadAfterSave, bool ApproveWithoutAsking,
                 const QString &Question);
    static double TextToFloat(const QString &text);
    void SetClShowMode(int mode);
    void SetGxShowMode(int mode);
    void SetEditState(int state);
    void SetCheckState(int state);
    void ShowTempRow(int line);
    void UpdateSum();
    void ClearNote();

    int ClShowMode() const { return m_clShowMode; }
    int GxShowMode() const { return m_gxShowMode; }
    int EditState() const { return m_editState; }
    int CheckState() const { return m_checkState; }

    // Toolbar commands.
    void TbInsertLineClick();
    void TbDelLineClick();
    void tbSaveClick();
    void TbCl1Click() { SetClShowMode(0); }
    void TbCl2Click() { SetClShowMode(1); }
    void SubClClick() { SetClShowMode(m_clShowMode == 1 ? 0 : 1); }
    void TbGx1Click() { SetGxShowMode(0); }
    void TbGx2Click() { SetGxShowMode(1); }
    void SubGxClick() { SetGxShowMode(m_gxShowMode == 1 ? 0 : 1); }
    void TbNoteNoClick();
    void TbFirstClick();
    void TbPreviousClick();
    void TbNextClick();
    void TbLastClick();
    void TbCheckClick();
    void TbDeleteNoteClick();
    void TbExitClick();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    void FormShow();
    void FlatPanel2Resize();

private:
    void buildToolbars();
    void buildHead();
    void buildGrids();
    QAction *addButton(QToolBar *bar, const char *name, const QString &caption, int image);
    void setImage(QAction *action, int image);

    void GridHeadKeyDown(int &key);
    void GridHeadKeyPress(QChar &key);
    void GridKeyDown(int &key);
    void GridKeyPress(QChar &key);
    void GridSelectCell(int col, int row, bool &canSelect);
    void GridExit();
    void headPicker(const SlipHeadCell &cell);
    int headIndex(int col, int row) const;
    QString headValue(SlipHeadCell::Field field, int slip = 0) const;
    void setHeadValue(SlipHeadCell::Field field, int slip, const QString &value);
    // Hidden column of the visible column `col`, by the show modes.
    int tempColumn(int col) const;
    template <class Picker>
    void linePicker(int row, int visible, int hidden, int showMode, int mode);
    void moveHead(int col, int row);
    // Takes what is still being typed in the head or a line before a command saves.
    void takeTypedValues();
    // The entry as slips: one per number box (one for openings), line i from hidden row
    // i + 1.
    QVector<Slip> slipsFromWindow() const;
    // A line that lost its unknown material in the checks loses it in the hidden grid.
    void dropUnknownLines(const Slip &checked);
    void approve();
    void withdraw();
    // The slip as it was loaded, which the commands on it pass to SlipBook; when the number
    // shown was not found, a slip of that number alone.
    Slip loadedSlip() const;
    // Runs a command; a failure goes to the default error box.
    void guarded(const std::function<void()> &command);

protected:
    const SlipKind &m_kind;
    Connection &m_conn;
    QString m_operatorCode;
    SlipBook m_book;
    std::optional<Slip> m_loaded; // the slip shown, as loaded

    int m_clShowMode = 0;
    int m_gxShowMode = 0;
    int m_editState = 0;
    int m_checkState = 0;
    bool m_shown = false;

public:
    // Controls, named as the design names them.
    QFrame *Panel;
    QWidget *TBDock1;
    QToolBar *TBToolbar1, *TBToolbar2, *TBToolbar3;
    QAction *TbInsertLine, *TbDelLine, *tbSave, *TbNote;
    QToolButton *SubCl, *SubGx; // SubGx null where the kind has no step show mode
    QAction *SubClAction, *SubGxAction;
    QAction *TbCl1, *TbCl2, *TbGx1, *TbGx2;
    // The commands of loadable kinds; null where the kind has none.
    QAction *TbNoteNo, *TbFirst, *TbPrevious, *TbNext, *TbLast, *TbCheck, *TbDeleteNote, *TbHelp,
        *TbExit;
    QFrame *PnlHead;
    QLabel *Label1, *Label2, *Label3, *LblNoCaption;
    QVector<QLabel *> NumberLabels;
    QLineEdit *EdtDate, *EdtTime, *EdtNo;
    QVector<QLineEdit *> NumberBoxes; // EdtNo, or EdtLlNo and EdtTlNo
    QFrame *FlatPanel2;
    TKvStringGrid *GridHead, *Grid, *GridSum, *GridInfomation, *GridTemp;
};
