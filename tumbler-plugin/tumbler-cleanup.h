/* Automatic cleanup for the tumbler 4.18 types that the plugin holds; later tumbler headers
   declare it themselves, and the plugin is built only against 4.18 (CMakeLists.txt). */
#ifndef KESTRIN_TUMBLER_CLEANUP_H
#define KESTRIN_TUMBLER_CLEANUP_H

#include <tumbler/tumbler.h>

G_DEFINE_AUTOPTR_CLEANUP_FUNC(TumblerAbstractThumbnailer, g_object_unref)
G_DEFINE_AUTOPTR_CLEANUP_FUNC(TumblerThumbnail, g_object_unref)
G_DEFINE_AUTOPTR_CLEANUP_FUNC(TumblerThumbnailFlavor, g_object_unref)

#endif
