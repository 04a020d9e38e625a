#include "PluginEntry.h"
#include "TStaffdaycountForm.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TStaffdaycountForm(*ModuleConnection(), ModuleOperatorCode());
}
