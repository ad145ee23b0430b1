/* The entry points through which tumblerd loads the plugin. */
#include <tumbler/tumbler.h>

#include "kestrin-thumbnailer-provider.h"
#include "kestrin-thumbnailer.h"

G_MODULE_EXPORT void tumbler_plugin_initialize(TumblerProviderPlugin* plugin);
G_MODULE_EXPORT void tumbler_plugin_shutdown(void);
G_MODULE_EXPORT void tumbler_plugin_get_types(const GType** types, gint* n_types);

void tumbler_plugin_initialize(TumblerProviderPlugin* plugin) {
    const gchar* mismatch =
        tumbler_check_version(TUMBLER_MAJOR_VERSION, TUMBLER_MINOR_VERSION, TUMBLER_MICRO_VERSION);
    if (mismatch != NULL) {
        g_warning(TUMBLER_WARNING_VERSION_MISMATCH, mismatch);
        return;
    }
    kestrin_thumbnailer_register(plugin);
    kestrin_thumbnailer_provider_register(plugin);
}

void tumbler_plugin_shutdown(void) {}

void tumbler_plugin_get_types(const GType** types, gint* n_types) {
    /* tumbler keeps the pointer: the array has to outlive the call. */
    static GType provider_types[1];
    provider_types[0] = KESTRIN_TYPE_THUMBNAILER_PROVIDER;
    *types = provider_types;
    *n_types = G_N_ELEMENTS(provider_types);
}
