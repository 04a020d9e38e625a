#include "PluginEntry.h"
#include "TStaffrightsform.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TStaffrightsform(*ModuleConnection(), ModuleOperatorCode());
}
