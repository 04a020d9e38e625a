#include "PluginEntry.h"
#include "TBackslipForm.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TBackslipForm(*ModuleConnection(), ModuleOperatorCode());
}
