#include "PluginEntry.h"
#include "TStaffmonthcountForm.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TStaffmonthcountForm(*ModuleConnection(), ModuleOperatorCode());
}
