/*
 * Draws a check picture before each node's text and keeps the node's state in its own data under a
 * private role, so the tree holds no separate list. A left press and release on the same node's
 * picture toggles that state, repaints, and emits OnStateClick. The delegate asks the tree whether
 * check boxes are on and which picture a state shows, so setCheckBoxes and setCheckBitmap take
 * effect at the next paint. Absolute indices count every node depth first.
 */
#include "XTreeView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>

namespace {

// Kept apart from UserRole and UserRole + 1, which the staff form stores on the nodes of this
// tree.
constexpr int StateRole = Qt::UserRole + 64; // the node's state-image index
constexpr int ImageSize = 16;

// Draws the node's check picture in a 16-pixel slot before its text.
class StateDelegate : public QStyledItemDelegate
{
public:
    explicit StateDelegate(TXTreeView *tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        if (!m_tree->CheckBoxes()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QVariant v = index.data(StateRole);
        // A node without a state gives -1, and StatePicture answers that with a null pixmap, so
        // nothing is drawn but the slot stays reserved.
        const QPixmap picture = m_tree->StatePicture(v.isValid() ? v.toInt() : -1);
        if (!picture.isNull())
            painter->drawPixmap(option.rect.left(),
                                option.rect.top() + (option.rect.height() - ImageSize) / 2,
                                picture);
        // The text starts 16 pixels to the right, after the slot that HitStateIcon tests.
        QStyleOptionViewItem rest(option);
        rest.rect.setLeft(option.rect.left() + ImageSize);
        QStyledItemDelegate::paint(painter, rest, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        if (m_tree->CheckBoxes())
            s = QSize(s.width() + ImageSize, qMax(s.height(), ImageSize));
        return s;
    }

private:
    TXTreeView *m_tree;
};

} // namespace

TXTreeView::TXTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setFocusPolicy(Qt::StrongFocus);
    setItemDelegate(new StateDelegate(this));
    m_bitmap = CheckStatesBitmap();
}

QPixmap TXTreeView::CheckStatesBitmap()
{
    // Slot 0 stays transparent; slots 1 to 3 each get a 12 x 12 box inset 2 pixels.
    QPixmap strip(4 * ImageSize, ImageSize);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    for (int k = 1; k <= 3; ++k) {
        const QRect box(k * ImageSize + 2, 2, 12, 12);
        p.setPen(Qt::black);
        p.setBrush(k == 3 ? QColor(Qt::lightGray) : QColor(Qt::white));
        p.drawRect(box.adjusted(0, 0, -1, -1));
        if (k >= 2) {
            QPen pen(k == 2 ? Qt::black : Qt::darkGray);
            pen.setWidth(2);
            p.setPen(pen);
            p.drawPolyline(QPolygon({box.topLeft() + QPoint(2, 6), box.topLeft() + QPoint(5, 9),
                                     box.topLeft() + QPoint(10, 3)}));
        }
    }
    return strip;
}

void TXTreeView::setCheckBoxes(bool on)
{
    m_checkBoxes = on;
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void TXTreeView::setCheckBitmap(const QPixmap &bitmap)
{
    // copy() takes a deep copy, so later painting on the caller's pixmap leaves the tree's strip
    // unchanged.
    m_bitmap = bitmap.isNull() ? CheckStatesBitmap() : bitmap.copy();
    viewport()->update();
}

QPixmap TXTreeView::StatePicture(int k) const
{
    // The strip is cut into 16-pixel-wide pictures; state 0 shows none.
    if (k <= 0 || k >= m_bitmap.width() / ImageSize)
        return QPixmap();
    return m_bitmap.copy(k * ImageSize, 0, ImageSize, ImageSize);
}

int TXTreeView::StateIndex(const QTreeWidgetItem *node)
{
    const QVariant v = node->data(0, StateRole);
    return v.isValid() ? v.toInt() : -1;
}

void TXTreeView::SetStateIndex(QTreeWidgetItem *node, int index)
{
    node->setData(0, StateRole, index);
}

QTreeWidgetItem *TXTreeView::ItemAtIndex(int index) const
{
    if (index < 0)
        return nullptr;
    QTreeWidgetItemIterator it(const_cast<TXTreeView *>(this));
    // With root A, its child A1 and root B, index 2 is B, whether or not A is expanded.
    for (int i = 0; *it; ++it, ++i)
        if (i == index)
            return *it;
    return nullptr;
}

int TXTreeView::GetCheckState(int index) const
{
    const QTreeWidgetItem *node = ItemAtIndex(index);
    if (!node)
        return 0;
    const int state = StateIndex(node);
    return state < 0 ? 0 : state;
}

void TXTreeView::SetCheckState(int index, int state)
{
    if (QTreeWidgetItem *node = ItemAtIndex(index))
        SetStateIndex(node, state == 0 ? -1 : state);
}

void TXTreeView::ToggleCheckState(QTreeWidgetItem *node)
{
    int state = 1;
    // With ThreeState off, 2 goes to 1; -1 and 3 fall to the default and also become 1.
    switch (StateIndex(node)) {
    case 1:
        state = 2;
        break;
    case 2:
        state = m_threeState ? 3 : 1;
        break;
    default:
        break;
    }
    SetStateIndex(node, state);
}

bool TXTreeView::HitStateIcon(const QPoint &pos) const
{
    if (!m_checkBoxes)
        return false;
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return false;
    const QRect rect = visualRect(index);
    // Only x is tested: the picture's slot is the first 16 pixels of the node's visual rect.
    return pos.x() >= rect.left() && pos.x() < rect.left() + ImageSize;
}

void TXTreeView::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    m_pressedOnIcon =
        event->button() == Qt::LeftButton && HitStateIcon(pos) ? itemAt(pos) : nullptr;
    QTreeWidget::mousePressEvent(event);
}

void TXTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    // A click is a press and a release on the same node's check picture.
    const QPoint pos = event->position().toPoint();
    QTreeWidgetItem *node =
        event->button() == Qt::LeftButton && HitStateIcon(pos) ? itemAt(pos) : nullptr;
    // A press on one node's picture followed by a release on another's does not toggle either
    // node.
    const bool click = node && node == m_pressedOnIcon;
    m_pressedOnIcon = nullptr;
    if (click) {
        ToggleCheckState(node);
        viewport()->update();
        // Sent after the repaint, carrying the new state, so the owner can propagate it to parents
        // and children.
        emit OnStateClick(StateIndex(node), node);
    }
    QTreeWidget::mouseReleaseEvent(event);
}
