#include "PluginEntry.h"
#include "TStoreopeningForm.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TStoreopeningForm(*ModuleConnection(), ModuleOperatorCode());
}
