#include "PluginEntry.h"
#include "TDrawlinesForm.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TDrawlinesForm(*ModuleConnection(), ModuleOperatorCode());
}
