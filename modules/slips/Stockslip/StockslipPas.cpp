#include "PluginEntry.h"
#include "TStockslipForm.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TStockslipForm(*ModuleConnection(), ModuleOperatorCode());
}
