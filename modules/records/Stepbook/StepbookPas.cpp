#include "PluginEntry.h"
#include "TStepbookform.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TStepbookform(*ModuleConnection(), ModuleOperatorCode());
}
