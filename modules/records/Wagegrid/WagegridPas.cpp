#include "PluginEntry.h"
#include "TWagegridForm.h"

// The plug-in's window, made for the client by GetFormOne.
QWidget *CreateModuleForm()
{
    return new TWagegridForm(*ModuleConnection(), ModuleOperatorCode());
}
