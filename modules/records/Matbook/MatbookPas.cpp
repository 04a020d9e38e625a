#include "PluginEntry.h"
#include "TMatbookform.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TMatbookform(*ModuleConnection(), ModuleOperatorCode());
}
