// A plug-in library whose CreatePlugin refuses to create anything.
#include "BasePlugin.h"

TBasePlugin* CreatePlugin() { return nullptr; }
