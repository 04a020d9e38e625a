#include "PluginEntry.h"
#include "TMatdaycountForm.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TMatdaycountForm(*ModuleConnection(), ModuleOperatorCode());
}
