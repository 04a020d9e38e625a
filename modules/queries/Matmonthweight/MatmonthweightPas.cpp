#include "PluginEntry.h"
#include "TMatmonthweightForm.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TMatmonthweightForm(*ModuleConnection(), ModuleOperatorCode());
}
