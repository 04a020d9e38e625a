#include "PluginEntry.h"
#include "TMonthrollForm.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TMonthrollForm(*ModuleConnection(), ModuleOperatorCode());
}
