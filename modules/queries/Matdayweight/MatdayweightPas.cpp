#include "PluginEntry.h"
#include "TMatdayweightForm.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TMatdayweightForm(*ModuleConnection(), ModuleOperatorCode());
}
