#include "PluginEntry.h"
#include "TMattypebookform.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TMattypebookform(*ModuleConnection(), ModuleOperatorCode());
}
