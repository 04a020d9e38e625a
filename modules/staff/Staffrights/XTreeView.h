#pragma once

#include <QPixmap>
#include <QTreeWidget>

// A tree view whose nodes carry a check picture that the user toggles by clicking it:
// unchecked (1), checked (2) and, with ThreeState on, partly checked (3). The state lives
// in the node itself (its state-image index, -1 for none), so the control keeps no list of
// its own; each click on a check picture is reported through OnStateClick, where the owner
// propagates states. The keyboard never changes a state.
class TXTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TXTreeView(QWidget *parent = nullptr);

    bool CheckBoxes() const { return m_checkBoxes; }
    void setCheckBoxes(bool on);
    bool ThreeState() const { return m_threeState; }
    void setThreeState(bool on) { m_threeState = on; }
    // A strip of 16 x 16 pictures, picture k showing state k. A null pixmap puts back the
    // built-in strip (CheckStatesBitmap).
    QPixmap CheckBitmap() const { return m_bitmap; }
    void setCheckBitmap(const QPixmap &bitmap);
    // The built-in strip: 64 x 16, pictures 1 to 3 unchecked, checked, partly checked;
    // picture 0 is empty.
    static QPixmap CheckStatesBitmap();

    // State of the node at this absolute index (all nodes, depth first, collapsed ones
    // included); 0 outside the tree or for a node without a picture.
    int GetCheckState(int index) const;
    // Sets the state of the node at this absolute index; 0 removes its picture.
    void SetCheckState(int index, int state);
    // 1 -> 2; 2 -> 3 with ThreeState, else 1; any other state -> 1.
    void ToggleCheckState(QTreeWidgetItem *node);

    // The state-image index of a node: -1 when it has none.
    static int StateIndex(const QTreeWidgetItem *node);
    static void SetStateIndex(QTreeWidgetItem *node, int index);

    // The picture of state k from the strip; null when the strip has none for k.
    QPixmap StatePicture(int k) const;
    // Whether a point of the viewport lies on the check picture of a node.
    bool HitStateIcon(const QPoint &pos) const;
    // The node at this absolute index, or null.
    QTreeWidgetItem *ItemAtIndex(int index) const;

signals:
    // After a click on a check picture has changed the node's state.
    void OnStateClick(int CheckState, QTreeWidgetItem *Node);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_checkBoxes = true;
    bool m_threeState = false;
    QPixmap m_bitmap;
    QTreeWidgetItem *m_pressedOnIcon = nullptr;
};
