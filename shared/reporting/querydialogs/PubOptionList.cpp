/*
 * Shared helpers for a tick list of column captions: three view styles mapped onto QListView
 * modes, helpers that tick, untick and test items, and loading and saving of ticks through
 * ColumnOptions. The style is read back from view mode and flow, so setStyle and style must keep
 * to the same mapping.
 */
#include "PubOptionList.h"

#include "ColumnOptions.h"
#include "Messages.h"

#include <QListWidget>

namespace PubOptionList {

void setStyle(QListWidget *list, int style)
{
    // Icon mode for vsIcon or any unknown code; small icon flows left to right and list top to
    // bottom, both in list mode, which is how style tells them apart.
    const bool icon = style != vsSmallIcon && style != vsList;
    list->setViewMode(icon ? QListView::IconMode : QListView::ListMode);
    list->setFlow(style == vsList ? QListView::TopToBottom : QListView::LeftToRight);
    list->setWrapping(true);
    list->setIconSize(icon ? QSize(32, 32) : QSize(16, 16));
    // Static movement keeps items in icon mode from being dragged to new places.
    if (icon)
        list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
}

int style(const QListWidget *list)
{
    if (list->viewMode() == QListView::IconMode)
        return vsIcon;
    return list->flow() == QListView::LeftToRight ? vsSmallIcon : vsList;
}

int nextStyle(int style)
{
    switch (style) {
    case vsIcon:
        return vsSmallIcon;
    case vsSmallIcon:
        return vsList;
    default:
        return vsIcon;
    }
}

void addItem(QListWidget *list, const QString &caption)
{
    auto *item = new QListWidgetItem(caption, list);
    // No Qt::ItemIsEditable flag, so the caption cannot be edited in the list.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
}

void tickAll(QListWidget *list, bool ticked)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

bool anyTicked(const QListWidget *list)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            return true;
    return false;
}

void loadTicks(QListWidget *list, const ColumnOptions &options)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        // Items match their settings by caption text, so items with equal captions share one
        // setting.
        item->setCheckState(options.isShown(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
}

void saveTicks(const QListWidget *list, ColumnOptions &options)
{
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem *item = list->item(i);
        // Every item is written, ticked or not; for equal captions the last item written wins.
        options.setShown(item->text(), item->checkState() == Qt::Checked);
    }
}

bool saveOptions(const QListWidget *list, const QString &moduleName, QWidget *parent)
{
    // An all-unticked list is refused before anything is written, so this path never stores a set
    // that hides every column.
    if (!anyTicked(list)) {
        Messages::showMessage(QStringLiteral("至少要有一个选项。"), parent);
        return false;
    }
    ColumnOptions options(moduleName);
    saveTicks(list, options);
    return true;
}

} // namespace PubOptionList
