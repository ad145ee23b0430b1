/* Folder thumbnails for tumbler: the covers of book packages, drawn by the installed
   KestrinThumbnail and saved into tumbler's cache. */
#ifndef KESTRIN_THUMBNAILER_H
#define KESTRIN_THUMBNAILER_H

#include "tumbler-cleanup.h"

G_BEGIN_DECLS

#define KESTRIN_TYPE_THUMBNAILER (kestrin_thumbnailer_get_type())
G_DECLARE_FINAL_TYPE(KestrinThumbnailer, kestrin_thumbnailer, KESTRIN, THUMBNAILER,
                     TumblerAbstractThumbnailer)

void kestrin_thumbnailer_register(TumblerProviderPlugin* plugin);

G_END_DECLS

#endif
