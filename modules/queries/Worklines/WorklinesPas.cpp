#include "PluginEntry.h"
#include "TWorklinesForm.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TWorklinesForm(*ModuleConnection(), ModuleOperatorCode());
}
