#pragma once

#include "PubSelect.h"

#include <QDialog>
#include <QLabel>

class QPushButton;
class QFrame;
class TKvStringGrid;

// The picker window every picker kind shares: a flat green title bar with its close
// button, and the grid of the rows the stored mode and filter select. Enter or a double
// click confirms the current row; Esc, "×" or any other way of closing chooses nothing.
// The caller creates it, shows it through Modal::exec and frees it after use.
class TFrmPubSelect : public QDialog
{
    Q_OBJECT
public:
    TFrmPubSelect(const PubSelectTable &table, PubSelectState &state, QWidget *owner);
    ~TFrmPubSelect() override;

    // The protocol of the pickers with code, mnemonic and name; the staff picker has its own.
    void SetConn(Connection &conn) { m_lookup.state().conn = &conn; }
    int CheckInput(QString &Code, QString &Mnemonic, QString &Name, int Mode)
    {
        return m_lookup.checkInput(Code, Mnemonic, Name, Mode);
    }
    int GetSelected(QString &Code, QString &Mnemonic, QString &Name) const
    {
        return m_lookup.getSelected(Code, Mnemonic, Name);
    }

    TKvStringGrid *Grid = nullptr;
    QLabel *FlatTitlebar1 = nullptr;
    QPushButton *BtnClose = nullptr;
    QFrame *FlatPanel1 = nullptr;

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void FormShow();
    // Answers true when the key was Enter or Esc and has been handled.
    bool FormKeyDown(int key);
    void GridDblClick();
    void BtnCloseClick();

    PubSelectLookup m_lookup;
};

// The flat title bar: a caption that moves its window when dragged.
class TFlatTitlebar : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPoint m_grab;
};
