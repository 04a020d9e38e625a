#include "PluginEntry.h"
#include "TStafflossplanForm.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TStafflossplanForm(*ModuleConnection(), ModuleOperatorCode());
}
