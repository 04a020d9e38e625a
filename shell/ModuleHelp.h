#pragma once

#include <QString>

// The help page of a module window by its window class (compared without regard to
// case); empty for a window without a page of its own.
QString moduleHelpPage(const QString &formClass);
