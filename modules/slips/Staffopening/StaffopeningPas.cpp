#include "PluginEntry.h"
#include "TStaffopeningForm.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TStaffopeningForm(*ModuleConnection(), ModuleOperatorCode());
}
