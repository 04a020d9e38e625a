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
// checker. It shows one slip and forwards the commands to SlipBook; what differs between
// kinds comes from the SlipKind. The window deletes itself when closed.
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
    // A failure inside the transaction is raised to the caller.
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
    void GridKeyDown(int &key);
    void GridKeyPress(QChar &key);
    void GridSelectCell(int col, int row, bool &canSelect);
    void GridExit();
    void headStaffPicker(int mode);
    template <class Picker>
    void linePicker(int row, int visible, int hidden, int showMode, int mode);
    void moveHead(int col, int row);
    // Takes what is still being typed in the head or a line before a command saves.
    void takeTypedValues();
    Slip slipFromWindow() const;
    void approve();
    void withdraw();
    // Runs a command; a failure goes to the default error box.
    void guarded(const std::function<void()> &command);

protected:
    const SlipKind &m_kind;
    Connection &m_conn;
    QString m_operatorCode;
    SlipBook m_book;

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
    QToolButton *SubCl, *SubGx;
    QAction *SubClAction, *SubGxAction;
    QAction *TbCl1, *TbCl2, *TbGx1, *TbGx2;
    QAction *TbNoteNo, *TbFirst, *TbPrevious, *TbNext, *TbLast, *TbCheck, *TbDeleteNote, *TbHelp,
        *TbExit;
    QFrame *PnlHead;
    QLabel *Label1, *Label2, *Label3, *LblNoCaption;
    QLineEdit *EdtDate, *EdtTime, *EdtNo;
    QFrame *FlatPanel2;
    TKvStringGrid *GridHead, *Grid, *GridSum, *GridInfomation, *GridTemp;
};
