#include "PluginEntry.h"
#include "TStaffdayweightForm.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TStaffdayweightForm(*ModuleConnection(), ModuleOperatorCode());
}
