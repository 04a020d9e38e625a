#pragma once

#include "Messages.h"

#include <QFile>
#include <QTemporaryDir>

// What each test function of the query-dialog tests starts from: a settings folder of its
// own (the column options and the dialogs' view styles are kept there) and a message hook.
struct QueryDialogHome
{
    QueryDialogHome() { qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path())); }
    QTemporaryDir dir;
    MessageHook messages;
};
