#include "PluginEntry.h"
#include "TWorkslipForm.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TWorkslipForm(*ModuleConnection(), ModuleOperatorCode());
}
