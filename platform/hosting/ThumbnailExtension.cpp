// The host of a thumbnail extension, driven by the command line in the manner of a desktop
// thumbnailer: one request for the document, its reply drawn at the requested scale and written
// as a PNG image, or one line with the error and nothing written.
#include <optional>
#include <string>
#include <variant>

#include "platform/cairo/Rendering.h"
#include "platform/hosting/CommandLine.h"
#include "platform/hosting/ExtensionPoint.h"
#include "platform/hosting/QuickLookThumbnailing.h"
#include "platform/hosting/RecordedDrawing.h"
#include "platform/hosting/ThumbnailHelp.h"
#include "platform/png/PngWriting.h"

namespace platform {
namespace {

// Edge in points of the square the thumbnail fits in when neither -s nor --size is given.
constexpr double defaultSize = 256;

struct ThumbnailCommand {
    Size maximumSize;
    Operands operands;
    PixelSize pixels;  // of maximumSize at the operands' scale
};

// KestrinThumbnail's options, as ThumbnailHelp.h lists them.
std::variant<ThumbnailCommand, Information> parseCommand(
    std::span<const std::string_view> arguments) {
    Size maximumSize{defaultSize, defaultSize};
    // The callback returns true for an option it has taken, reading its value through optionValue
    // with the index passed by reference. It returns false to hand any other option back to
    // readArguments.
    auto parsed = readArguments(arguments, [&](auto all, std::size_t& index) {
        const std::string_view option = all[index];
        // Each size option overwrites maximumSize, so the last one wins: "-s 128 --size 300x200"
        // gives 300 by 200.
        if (option == "-s") {
            const double size = positiveNumber(option, optionValue(all, index));
            maximumSize = {size, size};
        } else if (option == "--size") {
            maximumSize = positiveSize(option, optionValue(all, index));
        } else {
            return false;
        }
        return true;
    });
    // --help and --version come back as Information and are passed through with no request made.
    if (const auto* information = std::get_if<Information>(&parsed)) return *information;
    auto& operands = std::get<Operands>(parsed);
    // The pixel size is worked out while parsing, before any request, so the PNG limit below can
    // be set from it.
    const PixelSize pixels = rasterPixels("the thumbnail", maximumSize, operands.scale);
    return ThumbnailCommand{maximumSize, std::move(operands), pixels};
}

class CommandLineRequest final : public FileThumbnailRequest {
  public:
    CommandLineRequest(FileUrl fileURL, Size maximumSize, double scale)
        : fileURL_(std::move(fileURL)), maximumSize_(maximumSize), scale_(scale) {}

    FileUrl fileURL() const override { return fileURL_; }
    Size maximumSize() const override { return maximumSize_; }
    double scale() const override { return scale_; }

  private:
    FileUrl fileURL_;
    Size maximumSize_;
    double scale_;
};

struct Answer {
    std::optional<ThumbnailReply> reply;
    std::optional<PlatformError> error;
};

// The handler writes into a local, so the provider must call it before
// provideThumbnailForFileRequest returns. If it has not, both fields are empty and the caller
// reports no thumbnail.
Answer requestThumbnail(ThumbnailProviderBase& provider, const FileThumbnailRequest& request) {
    Answer answer;
    provider.provideThumbnailForFileRequest(request, [&answer](std::optional<ThumbnailReply> reply,
                                                               std::optional<PlatformError> error) {
        answer = {std::move(reply), std::move(error)};
    });
    return answer;
}

}  // namespace

int hostThumbnailExtension(Object& principal, const ExtensionInvocation& invocation) {
    const std::string_view program = invocation.programName;
    // The principal class must be a thumbnail provider; otherwise the host fails, naming the class
    // from the bundle description.
    auto* provider = dynamic_cast<ThumbnailProviderBase*>(&principal);
    if (provider == nullptr) {
        return failWith(program, invocation.description.principalClass, "provides no thumbnails");
    }

    return withCommand(
        invocation, parseCommand, thumbnailUsage, thumbnailHelpText,
        [&](const ThumbnailCommand& command) {
            const Operands& operands = command.operands;
            const CommandLineRequest request(operands.document, command.maximumSize,
                                             operands.scale);
            // Caps the PNG at the pixel size the request allows.
            const ImageLimit limit = pngLimit(static_cast<int>(command.pixels.width),
                                              static_cast<int>(command.pixels.height));
            return serveRequest(invocation, operands, thumbnailUsage, limit, [&](int image) {
                const Answer answer = requestThumbnail(*provider, request);
                // An error is reported even if a reply came with it.
                if (answer.error) return failWith(program, operands.input, *answer.error);
                if (!answer.reply) {
                    return failWith(program, operands.input, "the extension gave no thumbnail");
                }
                return writeOutput(program, operands, [&]() -> int {
                    // Starts false, so a reply whose drawing block never runs counts as not drawn.
                    bool drawn = false;
                    const Bitmap bitmap =
                        renderBitmap({answer.reply->contextSize(), operands.scale},
                                     [&] { drawn = answer.reply->draw(); });
                    // The rendered bitmap is dropped and nothing is written when the block did not
                    // draw.
                    if (!drawn) {
                        return failWith(program, operands.input,
                                        "the extension could not draw the thumbnail");
                    }
                    // Reached only once the whole thumbnail is drawn, so OUTPUT is written only
                    // with a complete image.
                    writePng(bitmap, image);
                    return exitSuccess;
                });
            });
        });
}

}  // namespace platform
