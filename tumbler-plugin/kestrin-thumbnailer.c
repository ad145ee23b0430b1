#include "kestrin-thumbnailer.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include "kestrin-program-run.h"

/* How long the program may read a package, and when it is killed should it not stop then. */
#define KESTRIN_READ_SECONDS "10"
#define KESTRIN_KILL_SECONDS 15

struct _KestrinThumbnailer {
    TumblerAbstractThumbnailer parent;
    /* tumbler 4.18 saves a thumbnail through a temporary file named after the file and the
       current second, so two of its threads saving the same thumbnail in the same second clash,
       and the loser's error makes it delete every thumbnail of the file. Saves of this
       thumbnailer take turns. */
    GMutex saving;
};

G_DEFINE_DYNAMIC_TYPE(KestrinThumbnailer, kestrin_thumbnailer, TUMBLER_TYPE_ABSTRACT_THUMBNAILER)

/* tumblerd gives a plugin's thumbnailer the priority that its settings file names for the type,
   0 when it names none, except for a thumbnailer that runs a program (the property "exec"),
   which sets its own; this one has to come before the .thumbnailer entry that runs the same
   program. */
enum { PROP_0, PROP_EXEC };

void kestrin_thumbnailer_register(TumblerProviderPlugin* plugin) {
    kestrin_thumbnailer_register_type(G_TYPE_MODULE(plugin));
}

static GdkPixbuf* decoded(GBytes* png, GError** error) {
    g_autoptr(GdkPixbufLoader) loader = gdk_pixbuf_loader_new_with_type("png", error);
    if (loader == NULL) return NULL;
    if (!gdk_pixbuf_loader_write_bytes(loader, png, error)) {
        gdk_pixbuf_loader_close(loader, NULL);
        return NULL;
    }
    if (!gdk_pixbuf_loader_close(loader, error)) return NULL;
    GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(loader);
    if (image == NULL) {
        g_set_error_literal(error, TUMBLER_ERROR, TUMBLER_ERROR_NO_CONTENT,
                            KESTRIN_THUMBNAIL_PROGRAM " wrote no image");
        return NULL;
    }
    return g_object_ref(image);
}

static gboolean saved(KestrinThumbnailer* self, TumblerThumbnail* thumbnail, const gchar* uri,
                      gdouble mtime, GdkPixbuf* image, GError** error) {
    TumblerImageData data = {
        .data = gdk_pixbuf_get_pixels(image),
        .has_alpha = gdk_pixbuf_get_has_alpha(image),
        .bits_per_sample = gdk_pixbuf_get_bits_per_sample(image),
        .width = gdk_pixbuf_get_width(image),
        .height = gdk_pixbuf_get_height(image),
        .rowstride = gdk_pixbuf_get_rowstride(image),
        .colorspace = (TumblerColorspace)gdk_pixbuf_get_colorspace(image),
    };
    g_autoptr(GMutexLocker) turn = g_mutex_locker_new(&self->saving);
    /* Thunar asks again for what it asked a moment ago: the same thumbnail may just have been
       saved by another request. */
    if (tumbler_thumbnail_load(thumbnail, NULL, NULL) &&
        !tumbler_thumbnail_needs_update(thumbnail, uri, mtime)) {
        return TRUE;
    }
    return tumbler_thumbnail_save_image_data(thumbnail, &data, mtime, NULL, error);
}

static gboolean made(KestrinThumbnailer* self, TumblerFileInfo* info, GError** error) {
    const gchar* uri = tumbler_file_info_get_uri(info);
    g_autoptr(GFile) file = g_file_new_for_uri(uri);
    g_autofree gchar* path = g_file_get_path(file);
    if (path == NULL) {
        g_set_error(error, TUMBLER_ERROR, TUMBLER_ERROR_UNSUPPORTED, "%s is not a local file", uri);
        return FALSE;
    }
    g_autoptr(TumblerThumbnail) thumbnail = tumbler_file_info_get_thumbnail(info);
    g_autoptr(TumblerThumbnailFlavor) flavor = tumbler_thumbnail_get_flavor(thumbnail);
    gint width = 0, height = 0;
    tumbler_thumbnail_flavor_get_size(flavor, &width, &height);
    g_autofree gchar* size = g_strdup_printf("%d", MIN(width, height));
    const gchar* const argv[] = {KESTRIN_THUMBNAIL_PROGRAM,
                                 "-s",
                                 size,
                                 "--timeout",
                                 KESTRIN_READ_SECONDS,
                                 "--",
                                 path,
                                 "-",
                                 NULL};
    g_autoptr(GBytes) png = kestrin_program_run(argv, KESTRIN_KILL_SECONDS, error);
    if (png == NULL) return FALSE;
    g_autoptr(GdkPixbuf) image = decoded(png, error);
    if (image == NULL) return FALSE;
    g_autoptr(GdkPixbuf) fitted = tumbler_util_scale_pixbuf(image, width, height);
    return saved(self, thumbnail, uri, tumbler_file_info_get_mtime(info), fitted, error);
}

/* The cancellable is not heeded: tumbler 4.18 cancels the item that every request is working on
   with this thumbnailer whenever any of them has a thumbnail ready, and a thumbnail dropped so is
   never made again. A request that is really withdrawn loses only the item in progress. */
static void kestrin_thumbnailer_create(TumblerAbstractThumbnailer* thumbnailer,
                                       G_GNUC_UNUSED GCancellable* cancellable,
                                       TumblerFileInfo* info) {
    g_autoptr(GError) error = NULL;
    const gchar* uri = tumbler_file_info_get_uri(info);
    if (made(KESTRIN_THUMBNAILER(thumbnailer), info, &error)) {
        g_signal_emit_by_name(thumbnailer, "ready", uri);
    } else {
        g_signal_emit_by_name(thumbnailer, "error", uri, error->domain, error->code,
                              error->message);
    }
}

static void kestrin_thumbnailer_get_property(GObject* object, guint id, GValue* value,
                                             GParamSpec* pspec) {
    if (id == PROP_EXEC) {
        g_value_set_string(value, KESTRIN_THUMBNAIL_PROGRAM);
    } else {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

static void kestrin_thumbnailer_finalize(GObject* object) {
    g_mutex_clear(&KESTRIN_THUMBNAILER(object)->saving);
    G_OBJECT_CLASS(kestrin_thumbnailer_parent_class)->finalize(object);
}

static void kestrin_thumbnailer_class_init(KestrinThumbnailerClass* klass) {
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    object_class->get_property = kestrin_thumbnailer_get_property;
    object_class->finalize = kestrin_thumbnailer_finalize;
    g_object_class_install_property(
        object_class, PROP_EXEC,
        g_param_spec_string("exec", "Exec", "The program that draws the thumbnails",
                            KESTRIN_THUMBNAIL_PROGRAM, G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    TUMBLER_ABSTRACT_THUMBNAILER_CLASS(klass)->create = kestrin_thumbnailer_create;
}

static void kestrin_thumbnailer_class_finalize(G_GNUC_UNUSED KestrinThumbnailerClass* klass) {}

static void kestrin_thumbnailer_init(KestrinThumbnailer* self) { g_mutex_init(&self->saving); }
