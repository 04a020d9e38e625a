#include "PluginEntry.h"
#include "TDrawslipForm.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TDrawslipForm(*ModuleConnection(), ModuleOperatorCode());
}
