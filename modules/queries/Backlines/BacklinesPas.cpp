#include "PluginEntry.h"
#include "TBacklinesForm.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TBacklinesForm(*ModuleConnection(), ModuleOperatorCode());
}
