#pragma once

#include <QString>

class ColumnOptions;
class QListWidget;
class QWidget;

// The tick list of column captions that the column-options dialog and the options tab of
// the query-conditions dialog share, and the three view styles of their list views.
namespace PubOptionList {

// View styles as the settings store them.
enum Style
{
    vsIcon = 1,
    vsSmallIcon = 2,
    vsList = 3
};

// Sets the view style; any value but the three gives icon.
void setStyle(QListWidget *list, int style);
int style(const QListWidget *list);
// Icon to small icon, small icon to list, list (or anything else) to icon.
int nextStyle(int style);

// Appends an unticked item with a read-only caption.
void addItem(QListWidget *list, const QString &caption);
void tickAll(QListWidget *list, bool ticked);
bool anyTicked(const QListWidget *list);
// Ticks every item except those whose caption the options hide.
void loadTicks(QListWidget *list, const ColumnOptions &options);
// Writes every item's tick: 1 ticked, 0 not.
void saveTicks(const QListWidget *list, ColumnOptions &options);
// "执行": with nothing ticked says "至少要有一个选项。" and answers false; otherwise
// writes the ticks as the module's column options.
bool saveOptions(const QListWidget *list, const QString &moduleName, QWidget *parent);

} // namespace PubOptionList
