#pragma once

// The grid's in-cell editor: a borderless line edit (so input methods work as in any edit)
// that the grid moves over its current cell. Its keys reach the grid's key handling with the
// grid as sender; it never lets Enter or Esc reach an enclosing dialog.

#include <QElapsedTimer>
#include <QLineEdit>

class TKvCustomGrid;

class TInplaceEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TInplaceEdit(TKvCustomGrid *grid);

    TKvCustomGrid *Grid() const { return m_grid; }
    void ReloadEditorText();
    void EditorBoundsChanged();
    void moveTo(const QRect &rect, bool redraw);
    void hideEditor();
    void Deselect();
    // Runs the character part of a key: the grid's key press, then the edit's own handling.
    void charKey(QKeyEvent *event);

    QElapsedTimer gridClickTime; // time of the grid's last left click

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool leftSide() const;
    bool rightSide() const;

    TKvCustomGrid *m_grid;
    bool m_loaded = false;        // loaded into its cell, neither typed into nor clicked since
    bool m_enteringClick = false; // the press selected the text; its move and release do nothing
};
