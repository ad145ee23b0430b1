#include "kestrin-thumbnailer-provider.h"

#include "kestrin-thumbnailer.h"

/* Above the .thumbnailer entries (0 unless tumbler's settings say otherwise), so that tumbler
   asks this plugin first, and runs the entry that names the same program only when the plugin
   failed. The settings file may name another in the group "KestrinThumbnailer". */
#define KESTRIN_DEFAULT_PRIORITY 1

struct _KestrinThumbnailerProvider {
    GObject parent;
};

static void kestrin_thumbnailer_provider_provider_init(TumblerThumbnailerProviderIface* iface);

G_DEFINE_DYNAMIC_TYPE_EXTENDED(
    KestrinThumbnailerProvider, kestrin_thumbnailer_provider, G_TYPE_OBJECT, 0,
    G_IMPLEMENT_INTERFACE_DYNAMIC(TUMBLER_TYPE_THUMBNAILER_PROVIDER,
                                  kestrin_thumbnailer_provider_provider_init))

void kestrin_thumbnailer_provider_register(TumblerProviderPlugin* plugin) {
    kestrin_thumbnailer_provider_register_type(G_TYPE_MODULE(plugin));
}

static gint configured_priority(void) {
    g_autoptr(GKeyFile) settings = tumbler_util_get_settings();
    g_autoptr(GError) error = NULL;
    gint priority = g_key_file_get_integer(settings, "KestrinThumbnailer", "Priority", &error);
    return error == NULL ? priority : KESTRIN_DEFAULT_PRIORITY;
}

static GList* kestrin_thumbnailer_provider_get_thumbnailers(
    G_GNUC_UNUSED TumblerThumbnailerProvider* provider) {
    const gchar* const uri_schemes[] = {"file", NULL};
    const gchar* const mime_types[] = {"inode/directory", NULL};
    return g_list_append(
        NULL, g_object_new(KESTRIN_TYPE_THUMBNAILER, "uri-schemes", uri_schemes, "mime-types",
                           mime_types, "priority", configured_priority(), NULL));
}

static void kestrin_thumbnailer_provider_provider_init(TumblerThumbnailerProviderIface* iface) {
    iface->get_thumbnailers = kestrin_thumbnailer_provider_get_thumbnailers;
}

static void kestrin_thumbnailer_provider_class_init(
    G_GNUC_UNUSED KestrinThumbnailerProviderClass* klass) {}

static void kestrin_thumbnailer_provider_class_finalize(
    G_GNUC_UNUSED KestrinThumbnailerProviderClass* klass) {}

static void kestrin_thumbnailer_provider_init(G_GNUC_UNUSED KestrinThumbnailerProvider* self) {}
