/* Hands tumbler the one thumbnailer of the plugin: book packages, which are folders. */
#ifndef KESTRIN_THUMBNAILER_PROVIDER_H
#define KESTRIN_THUMBNAILER_PROVIDER_H

#include <tumbler/tumbler.h>

G_BEGIN_DECLS

/* tumbler finds a provider's settings by its type name less "Provider": "KestrinThumbnailer". */
#define KESTRIN_TYPE_THUMBNAILER_PROVIDER (kestrin_thumbnailer_provider_get_type())
G_DECLARE_FINAL_TYPE(KestrinThumbnailerProvider, kestrin_thumbnailer_provider, KESTRIN,
                     THUMBNAILER_PROVIDER, GObject)

void kestrin_thumbnailer_provider_register(TumblerProviderPlugin* plugin);

G_END_DECLS

#endif
