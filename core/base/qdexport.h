// Symbol visibility of the qdcore library: only marked declarations are exported.
#pragma once

#if defined(QDCORE_BUILD)
#define QD_API __attribute__((visibility("default")))
#else
#define QD_API
#endif

// Plug-in libraries export CreatePlugin only.
#define QD_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
