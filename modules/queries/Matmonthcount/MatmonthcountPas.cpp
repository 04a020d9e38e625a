#include "PluginEntry.h"
#include "TMatmonthcountForm.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TMatmonthcountForm(*ModuleConnection(), ModuleOperatorCode());
}
