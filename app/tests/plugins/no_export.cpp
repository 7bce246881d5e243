// A library that is no plug-in: it exports no CreatePlugin.
#include "BasePlugin.h"

__attribute__((visibility("default"))) int NotAPlugin() { return 1; }
