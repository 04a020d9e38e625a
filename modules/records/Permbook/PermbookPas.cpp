#include "PluginEntry.h"
#include "TPermbookform.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TPermbookform(*ModuleConnection(), ModuleOperatorCode());
}
