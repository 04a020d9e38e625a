// A stand-in plug-in: it carries its own copy of the pickers, as every plug-in does.
#include "KvStringGrid.h"
#include "PubSelectCl.h"

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// Runs the material picker's test on the typed code.
PLUGIN_EXPORT int pickerCheckCode(Connection *conn, const char *code)
{
    TFrmPubSelectCl frm;
    frm.SetConn(*conn);
    QString c = QString::fromUtf8(code), m, n;
    return frm.CheckInput(c, m, n, 0);
}

// Shows the material picker without a test and answers how many rows it lists.
PLUGIN_EXPORT int pickerListedRows(Connection *conn)
{
    TFrmPubSelectCl frm;
    frm.SetConn(*conn);
    frm.show();
    int n = 0;
    for (int r = 1; r < frm.Grid->RowCount(); ++r)
        if (!frm.Grid->Cells(0, r).isEmpty())
            ++n;
    frm.hide();
    return n;
}
