// The formats other than PNG go through gdk-pixbuf's loaders. A loader reports the image's pixel
// size before it allocates anything; from that and the format we choose the size it decodes at, or
// stop it, so that no decode holds more than maxDecodePixels.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/internal/ImageDecoders.h"
#include "platform/internal/ImageRaster.h"

namespace platform {
namespace {

struct LoaderRelease {
    void operator()(GdkPixbufLoader* loader) const noexcept {
        gdk_pixbuf_loader_close(loader, nullptr);  // a loader must be closed before it goes
        g_object_unref(loader);
    }
};
using Loader = std::unique_ptr<GdkPixbufLoader, LoaderRelease>;

struct ObjectRelease {
    void operator()(gpointer object) const noexcept { g_object_unref(object); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, ObjectRelease>;

// Loaders also log what they find wrong with a file, and the WebP loader, given a damaged
// animation, fails assertions on its own null results as well. A damaged file is only no image, so
// such messages are dropped while a loader runs; its result says all there is to say.
class QuietLoaderLog {
  public:
    QuietLoaderLog() {
        for (std::size_t i = 0; i < domains.size(); ++i) {
            handlers_[i] = g_log_set_handler(domains[i], levels, drop, nullptr);
        }
    }
    QuietLoaderLog(const QuietLoaderLog&) = delete;
    QuietLoaderLog& operator=(const QuietLoaderLog&) = delete;
    ~QuietLoaderLog() {
        for (std::size_t i = 0; i < domains.size(); ++i) {
            g_log_remove_handler(domains[i], handlers_[i]);
        }
    }

  private:
    static void drop(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

    // Loader modules log without a domain; gdk-pixbuf and GObject check their arguments.
    static constexpr std::array<const gchar*, 3> domains{nullptr, "GdkPixbuf", "GLib-GObject"};
    static constexpr auto levels = static_cast<GLogLevelFlags>(
        G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE);
    std::array<guint, domains.size()> handlers_{};
};

constexpr std::int64_t divideRoundingUp(std::int64_t value, std::int64_t divisor) {
    return (value + divisor - 1) / divisor;
}

const char* loaderName(ImageFormat format) noexcept {
    switch (format) {
        case ImageFormat::png:
            return "png";
        case ImageFormat::jpeg:
            return "jpeg";
        case ImageFormat::gif:
            return "gif";
        case ImageFormat::webp:
            return "webp";
        case ImageFormat::bmp:
            return "bmp";
        case ImageFormat::tiff:
            return "tiff";
        case ImageFormat::ico:
            return "ico";
    }
    return "";
}

struct LoadPlan {
    ImageFormat format;
    WebpLayout webp;
    PixelSize image{};  // as the file declares it
    bool sizeKnown = false;
    bool refused = false;
};

// The size the loader is to decode the image at, or nothing when the decode would hold more than
// maxDecodePixels.
std::optional<PixelSize> decodeSize(const LoadPlan& plan) {
    const PixelSize image = plan.image;
    if (image.width <= 0 || image.height <= 0) return std::nullopt;
    if (plan.format == ImageFormat::jpeg) {
        // libjpeg decodes at 1/2, 1/4 or 1/8 of the size; the smallest divisor that fits the
        // longest raster side saves the most while losing nothing the raster shows.
        PixelSize reduced = image;
        for (std::int64_t divisor = 2; divisor <= 8 && longerSide(reduced) > maxRasterSide;
             divisor *= 2) {
            reduced = {divideRoundingUp(image.width, divisor),
                       divideRoundingUp(image.height, divisor)};
        }
        if (pixelCount(reduced) > maxDecodePixels) return std::nullopt;
        return reduced;
    }
    if (plan.format == ImageFormat::webp) {
        // libwebp decodes a lossy still image straight at the size asked, but holds a lossless
        // image and an alpha plane at full size whatever size is asked; the loader holds every
        // frame of an animation at full size.
        const std::int64_t fullSizeImages =
            std::max<std::int64_t>(plan.webp.frames, plan.webp.fullSizePlane);
        if (fullSizeImages > maxDecodePixels / pixelCount(image)) return std::nullopt;
        return fitWithin(image, maxRasterSide);
    }
    if (pixelCount(image) > maxDecodePixels) return std::nullopt;
    return image;
}

void onSizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
    auto& plan = *static_cast<LoadPlan*>(data);
    if (plan.sizeKnown) return;  // the loader keeps the size it was first given
    plan.sizeKnown = true;
    plan.image = {width, height};
    const std::optional<PixelSize> size = decodeSize(plan);
    if (!size) {
        plan.refused = true;
        gdk_pixbuf_loader_set_size(loader, 0, 0);  // loaders stop, allocating nothing
        return;
    }
    gdk_pixbuf_loader_set_size(loader, static_cast<int>(size->width),
                               static_cast<int>(size->height));
}

// Feeds the bytes in slices, so that a loader that reports the size only once it has allocated
// the image is stopped before it decodes more.
bool feed(GdkPixbufLoader* loader, std::span<const std::byte> bytes, const LoadPlan& plan) {
    constexpr std::size_t slice = 256 * 1024;
    for (std::size_t offset = 0; offset < bytes.size() && !plan.refused; offset += slice) {
        const std::size_t count = std::min(slice, bytes.size() - offset);
        const auto* data = reinterpret_cast<const guchar*>(bytes.data() + offset);
        if (!gdk_pixbuf_loader_write(loader, data, count, nullptr)) return false;
    }
    return !plan.refused && gdk_pixbuf_loader_close(loader, nullptr);
}

double dotsPerInch(GdkPixbuf* pixbuf, const char* key) {
    const gchar* value = gdk_pixbuf_get_option(pixbuf, key);
    double result = 0;
    if (value) std::from_chars(value, value + std::strlen(value), result);
    return result;
}

CairoSurface rasterFromPixbuf(GdkPixbuf* decoded) {
    if (gdk_pixbuf_get_colorspace(decoded) != GDK_COLORSPACE_RGB ||
        gdk_pixbuf_get_bits_per_sample(decoded) != 8) {
        return nullptr;
    }
    const PixelSize decodedSize{gdk_pixbuf_get_width(decoded), gdk_pixbuf_get_height(decoded)};
    const PixelSize size = fitWithin(decodedSize, maxRasterSide);
    Pixbuf scaled;
    if (size != decodedSize) {
        scaled.reset(gdk_pixbuf_scale_simple(decoded, static_cast<int>(size.width),
                                             static_cast<int>(size.height), GDK_INTERP_BILINEAR));
        if (!scaled) return nullptr;
    }
    GdkPixbuf* pixbuf = scaled ? scaled.get() : decoded;
    CairoSurface raster = newRaster(size);
    if (!raster) return nullptr;

    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool hasAlpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const int fromStride = gdk_pixbuf_get_rowstride(pixbuf);
    const guint8* from = gdk_pixbuf_read_pixels(pixbuf);
    unsigned char* to = cairo_image_surface_get_data(raster.get());
    const int toStride = cairo_image_surface_get_stride(raster.get());
    for (std::int64_t y = 0; y < size.height; ++y) {
        const guint8* in = from + y * fromStride;
        auto* out = reinterpret_cast<std::uint32_t*>(to + y * toStride);
        for (std::int64_t x = 0; x < size.width; ++x, in += channels) {
            out[x] = premultipliedPixel(in[0], in[1], in[2], hasAlpha ? in[3] : 0xff);
        }
    }
    cairo_surface_mark_dirty(raster.get());
    return raster;
}

}  // namespace

std::optional<Image> decodeWithPixbufLoader(std::span<const std::byte> bytes, ImageFormat format) {
    const QuietLoaderLog quiet;
    // Outlives the loader, whose handler writes to it.
    LoadPlan plan{format, format == ImageFormat::webp ? webpLayout(bytes) : WebpLayout{}};
    // The WebP loader decodes at whatever size it is asked, however little, once it has the
    // bytes: judge the size the file declares before it starts.
    if (format == ImageFormat::webp &&
        !decodeSize({format, plan.webp, {plan.webp.width, plan.webp.height}})) {
        return std::nullopt;
    }
    const Loader loader(gdk_pixbuf_loader_new_with_type(loaderName(format), nullptr));
    if (!loader) return std::nullopt;  // no loader for the format is installed
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(onSizePrepared), &plan);
    if (!feed(loader.get(), bytes, plan)) return std::nullopt;

    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());  // an animation's first frame
    if (!pixbuf || !plan.sizeKnown) return std::nullopt;
    CairoSurface raster = rasterFromPixbuf(pixbuf);
    if (!raster) return std::nullopt;
    return Image(
        std::make_shared<const ImagePixels>(ImagePixels{std::move(raster)}),
        naturalSize(plan.image, dotsPerInch(pixbuf, "x-dpi"), dotsPerInch(pixbuf, "y-dpi")));
}

}  // namespace platform
