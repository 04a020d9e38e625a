#include "PluginEntry.h"
#include "TSwapslipForm.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TSwapslipForm(*ModuleConnection(), ModuleOperatorCode());
}
