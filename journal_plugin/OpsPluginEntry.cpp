// The one export of the plug-in library.
#include "OpsPlugin.h"

TBasePlugin* CreatePlugin() { return new TOpsPlugin; }
