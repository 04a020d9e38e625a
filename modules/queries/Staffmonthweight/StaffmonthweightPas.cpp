#include "PluginEntry.h"
#include "TStaffmonthweightForm.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TStaffmonthweightForm(*ModuleConnection(), ModuleOperatorCode());
}
