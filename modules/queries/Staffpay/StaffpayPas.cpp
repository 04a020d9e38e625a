#include "PluginEntry.h"
#include "TStaffpayForm.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TStaffpayForm(*ModuleConnection(), ModuleOperatorCode());
}
