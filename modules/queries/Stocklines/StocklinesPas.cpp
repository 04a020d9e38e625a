#include "PluginEntry.h"
#include "TStocklinesForm.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TStocklinesForm(*ModuleConnection(), ModuleOperatorCode());
}
