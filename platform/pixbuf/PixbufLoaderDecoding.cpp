// The formats other than PNG go through gdk-pixbuf's loaders. A loader reports the image's pixel
// size before it allocates anything; from that and the format we choose the size it decodes at, or
// stop it, so that no decode holds more than maxDecodePixels.
#include "platform/pixbuf/PixbufLoaderDecoding.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/base/UniqueCPtr.h"
#include "platform/images/BoxFilter.h"
#include "platform/images/ImageDecoders.h"
#include "platform/images/ImageRaster.h"

namespace platform {
namespace {

void closeLoader(GdkPixbufLoader* loader) noexcept {
    gdk_pixbuf_loader_close(loader, nullptr);  // a loader must be closed before it goes
    g_object_unref(loader);
}
using Loader = UniqueCPtr<GdkPixbufLoader, closeLoader>;

// Loaders also log what they find wrong with a file, and the WebP loader, given a damaged
// animation, fails assertions on its own null results as well. A damaged file is only no image, so
// such messages are dropped while a loader runs; its result says all there is to say.
// Per thread: the handlers are installed once per process, the first time a loader runs, and stay;
// they drop the messages of a thread while it runs a loader and pass every other message on to
// GLib's default handler, so that other threads and other code keep their messages.
class QuietLoaderLog {
  public:
    QuietLoaderLog() : wasQuiet_(std::exchange(quiet, true)) {
        static const bool installed = [] {
            for (const gchar* domain : domains) g_log_set_handler(domain, levels, pass, nullptr);
            return true;
        }();
        (void)installed;
    }
    QuietLoaderLog(const QuietLoaderLog&) = delete;
    QuietLoaderLog& operator=(const QuietLoaderLog&) = delete;
    ~QuietLoaderLog() { quiet = wasQuiet_; }

  private:
    static void pass(const gchar* domain, GLogLevelFlags level, const gchar* message,
                     gpointer data) {
        if (!quiet) g_log_default_handler(domain, level, message, data);
    }

    // Loader modules log without a domain; gdk-pixbuf and GObject check their arguments.
    static constexpr std::array<const gchar*, 3> domains{nullptr, "GdkPixbuf", "GLib-GObject"};
    static constexpr auto levels = static_cast<GLogLevelFlags>(
        G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE);
    static thread_local bool quiet;
    bool wasQuiet_;
};
thread_local bool QuietLoaderLog::quiet = false;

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

// A progressive JPEG is decoded from the coefficients of all its blocks at full size: allowed
// twice the bytes of the largest raster, as a 24-megapixel photograph needs, and as many scans
// over them as any encoder writes (libjpeg's own script has ten): each is a pass over all of them,
// and a file can hold a hundred thousand.
constexpr std::int64_t maxJpegCoefficientBytes = 2 * 4 * maxDecodePixels;
constexpr std::int64_t maxJpegScans = 64;

// The loaders hold every frame of an animation, and gdk-pixbuf's GIF loader appends each to a
// list that it walks from the start, so the time grows with the square of their count. Covers
// show the first frame.
constexpr std::int64_t maxAnimationFrames = 4096;

bool jpegWithinBudget(std::span<const std::byte> bytes) noexcept {
    const JpegLayout layout = jpegLayout(bytes);
    return layout.coefficientBufferBytes == 0 ||
           (layout.coefficientBufferBytes <= maxJpegCoefficientBytes &&
            layout.scans <= maxJpegScans);
}

struct LoadPlan {
    ImageFormat format;
    std::optional<PixelSize> target;  // as for drawingSize
    WebpLayout webp;
    PixelSize image{};  // as the file declares it
    bool sizeKnown = false;
    bool refused = false;
};

// The size the loader is to decode the image at, or nothing when the decode would hold more than
// maxDecodePixels. The budget is that of a decode at the natural size, the largest any drawing
// asks for, so that an image that can be made can be drawn at any size.
std::optional<PixelSize> decodeSize(const LoadPlan& plan) {
    const PixelSize image = plan.image;
    if (image.width <= 0 || image.height <= 0) return std::nullopt;
    if (plan.format == ImageFormat::jpeg) {
        const std::optional<JpegScale> scale = jpegScale(image, plan.target);
        if (!scale) return std::nullopt;
        return scale->size;
    }
    if (plan.format == ImageFormat::webp) {
        // libwebp decodes a lossy still image straight at the size asked, but holds a lossless
        // image and an alpha plane at full size whatever size is asked; the loader holds every
        // frame of an animation at full size.
        const std::int64_t fullSizeImages =
            std::max<std::int64_t>(plan.webp.frames, plan.webp.fullSizePlane);
        if (fullSizeImages > maxDecodePixels / pixelCount(image)) return std::nullopt;
        return drawingSize(image, plan.target);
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

using Pixbuf = UniqueCPtr<GdkPixbuf, g_object_unref>;

double dotsPerInch(GdkPixbuf* pixbuf, const char* key) {
    const gchar* value = gdk_pixbuf_get_option(pixbuf, key);
    double result = 0;
    if (value) std::from_chars(value, value + std::strlen(value), result);
    return result;
}

constexpr PixelSize transposedSize(PixelSize size) noexcept { return {size.height, size.width}; }

// One run of the format's loader over the bytes, at the size that decodeSize chooses, turned
// upright as the image's own orientation tag says (the platform shows a photograph upright).
// `transposed` says that the image is known to turn by a quarter, so that `target`, which is
// upright, is turned to the file's orientation for the loader.
class PixbufLoad {
  public:
    PixbufLoad(std::span<const std::byte> bytes, ImageFormat format,
               std::optional<PixelSize> target, bool transposed)
        : plan_{format, target && transposed ? std::optional(transposedSize(*target)) : target,
                format == ImageFormat::webp ? webpLayout(bytes) : WebpLayout{}} {
        // The WebP loader decodes at whatever size it is asked, however little, once it has the
        // bytes: judge the size the file declares before it starts.
        if (format == ImageFormat::webp &&
            !decodeSize(
                {format, plan_.target, plan_.webp, {plan_.webp.width, plan_.webp.height}})) {
            return;
        }
        if (format == ImageFormat::jpeg && !jpegWithinBudget(bytes)) return;
        const std::int64_t frames = format == ImageFormat::gif    ? gifFrames(bytes)
                                    : format == ImageFormat::webp ? plan_.webp.frames
                                                                  : 0;
        if (frames > maxAnimationFrames) return;
        const QuietLoaderLog quiet;
        Pixbuf decoded;
        {
            const Loader loader(gdk_pixbuf_loader_new_with_type(loaderName(format), nullptr));
            if (!loader) return;  // no loader for the format is installed
            g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(onSizePrepared), &plan_);
            if (!feed(loader.get(), bytes, plan_) || !plan_.sizeKnown) return;
            GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
            if (pixbuf == nullptr) return;
            decoded.reset(GDK_PIXBUF(g_object_ref(pixbuf)));
        }  // the loader, and an animation's other frames, go before the upright copy is made
        dotsPerInch_ = {dotsPerInch(decoded.get(), "x-dpi"), dotsPerInch(decoded.get(), "y-dpi")};
        pixbuf_.reset(gdk_pixbuf_apply_embedded_orientation(decoded.get()));
        if (!pixbuf_) return;
        transposed_ = gdk_pixbuf_get_width(pixbuf_.get()) != gdk_pixbuf_get_width(decoded.get());
    }
    PixbufLoad(const PixbufLoad&) = delete;
    PixbufLoad& operator=(const PixbufLoad&) = delete;

    // The decoded image (an animation's first frame), upright; null when decoding failed or was
    // refused.
    GdkPixbuf* pixbuf() const noexcept { return pixbuf_.get(); }
    // Whether turning it upright turned it by a quarter.
    bool transposed() const noexcept { return transposed_; }
    // The image's natural size in points, upright.
    Size naturalSize() const noexcept {
        return transposed_
                   ? platform::naturalSize(transposedSize(plan_.image), dotsPerInch_.height,
                                           dotsPerInch_.width)
                   : platform::naturalSize(plan_.image, dotsPerInch_.width, dotsPerInch_.height);
    }

  private:
    LoadPlan plan_;  // outlives the loader, whose handler writes to it
    Pixbuf pixbuf_;
    Size dotsPerInch_{};
    bool transposed_ = false;
};

// The decoded pixels reduced to drawingSize: what a decode at a libjpeg scale has beyond the
// target is filtered away here rather than left for Cairo, so the raster is no larger than drawn.
std::optional<ImagePixels> rasterFromPixbuf(GdkPixbuf* decoded, std::optional<PixelSize> target) {
    if (gdk_pixbuf_get_colorspace(decoded) != GDK_COLORSPACE_RGB ||
        gdk_pixbuf_get_bits_per_sample(decoded) != 8) {
        return std::nullopt;
    }
    const PixelSize size{gdk_pixbuf_get_width(decoded), gdk_pixbuf_get_height(decoded)};
    std::optional<ImagePixels> raster = newRaster(drawingSize(size, target));
    if (!raster) return std::nullopt;
    BoxFilter filter(size, gdk_pixbuf_get_n_channels(decoded), *raster);
    const guint8* pixels = gdk_pixbuf_read_pixels(decoded);
    const int stride = gdk_pixbuf_get_rowstride(decoded);
    for (std::int64_t y = 0; y < size.height; ++y) filter.addRow(pixels + y * stride);
    return raster;
}

}  // namespace

std::optional<Image> decodeWithPixbufLoader(ByteBuffer bytes, ImageFormat format) {
    // A JPEG or a still WebP decodes at a reduced size for little: a decode at the least size
    // checks it, and each drawing decodes it at the size drawn. The others keep their raster.
    const bool reducible = format == ImageFormat::jpeg ||
                           (format == ImageFormat::webp && webpLayout(bytes.bytes()).frames == 0);
    const PixbufLoad load(bytes.bytes(), format,
                          reducible ? std::optional(PixelSize{1, 1}) : std::nullopt, false);
    if (!load.pixbuf()) return std::nullopt;
    const Size points = load.naturalSize();
    if (reducible) {
        return Image(std::make_shared<const ImageContents>(ImageContents{EncodedImage{
                         std::move(bytes), format, ImageDecoder::pixbufLoader, load.transposed()}}),
                     points);
    }
    std::optional<ImagePixels> raster = rasterFromPixbuf(load.pixbuf(), std::nullopt);
    if (!raster) return std::nullopt;
    return Image(std::make_shared<const ImageContents>(ImageContents{bitmapOf(std::move(*raster))}),
                 points);
}

std::optional<Bitmap> decodePixbufLoaderRaster(std::span<const std::byte> bytes, ImageFormat format,
                                               std::optional<PixelSize> target, bool transposed) {
    const PixbufLoad load(bytes, format, target, transposed);
    if (!load.pixbuf()) return std::nullopt;
    std::optional<ImagePixels> raster = rasterFromPixbuf(load.pixbuf(), target);
    if (!raster) return std::nullopt;
    return bitmapOf(std::move(*raster));
}

}  // namespace platform
