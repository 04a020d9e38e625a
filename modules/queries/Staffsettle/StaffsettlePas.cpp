#include "PluginEntry.h"
#include "TStaffsettleForm.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TStaffsettleForm(*ModuleConnection(), ModuleOperatorCode());
}
