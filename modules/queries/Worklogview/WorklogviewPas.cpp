#include "PluginEntry.h"
#include "TWorklogviewForm.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TWorklogviewForm(*ModuleConnection(), ModuleOperatorCode());
}
