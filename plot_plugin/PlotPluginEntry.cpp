// The one export of the plug-in library.
#include "PlotPlugin.h"

TBasePlugin* CreatePlugin() { return new TPlotPlugin; }
