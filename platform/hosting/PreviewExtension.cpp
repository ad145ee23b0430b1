// The host of a preview extension, driven by the command line: one request for the document, the
// controller's view then drawn at its preferred content size into a PNG, PDF or SVG file chosen by
// --format or else the output's extension, or one line with the error and nothing written.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/cairo/Rendering.h"
#include "platform/drawing/ViewController.h"
#include "platform/hosting/CommandLine.h"
#include "platform/hosting/ExtensionPoint.h"
#include "platform/hosting/PreviewHelp.h"
#include "platform/hosting/QuickLookUI.h"
#include "platform/png/PngWriting.h"
#include "platform/text/FontLoading.h"

namespace platform {
namespace {

// A parsed command line: the appearance, the output format chosen, and the operands from
// readArguments.
struct PreviewCommand {
    Appearance appearance;
    ImageFormat format;
    Operands operands;
};

// `option` serves only to name the option in the usage error.
Appearance appearanceNamed(std::string_view option, std::string_view name) {
    if (name == "light") return Appearance::light;
    if (name == "dark") return Appearance::dark;
    throw UsageError("option " + std::string(option) + " wants light or dark, not '" +
                     std::string(name) + "'");
}

std::optional<ImageFormat> formatNamed(std::string_view name) {
    if (name == "png") return ImageFormat::png;
    if (name == "pdf") return ImageFormat::pdf;
    if (name == "svg") return ImageFormat::svg;
    return std::nullopt;
}

ImageFormat formatOption(std::string_view option, std::string_view name) {
    if (const std::optional<ImageFormat> format = formatNamed(name)) return *format;
    throw UsageError("option " + std::string(option) + " wants png, pdf or svg, not '" +
                     std::string(name) + "'");
}

// Reads the format from OUTPUT's extension, case-insensitively: "out.PDF" gives pdf. "-" has no
// extension and gets png. A dot before the last slash, as in "dir.v2/out", does not count. "out."
// gives an empty extension, which is refused.
ImageFormat formatOf(std::string_view output) {
    if (output == "-") return ImageFormat::png;
    const std::size_t dot = output.rfind('.');
    const std::size_t slash = output.rfind('/');
    std::string extension;
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
        extension = output.substr(dot + 1);
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    }
    if (const std::optional<ImageFormat> format = formatNamed(extension)) return *format;
    throw UsageError("OUTPUT must end in .png, .pdf or .svg, or --format must say");
}

// KestrinPreview's options, as PreviewHelp.h lists them.
std::variant<PreviewCommand, Information> parseCommand(
    std::span<const std::string_view> arguments) {
    // The format stays unset unless --format gives it, so that OUTPUT's extension can decide.
    Appearance appearance = Appearance::light;
    std::optional<ImageFormat> format;
    // The callback handles only --appearance and --format; returning false leaves any other
    // argument to readArguments.
    auto parsed = readArguments(arguments, [&](auto all, std::size_t& index) {
        const std::string_view option = all[index];
        if (option == "--appearance") {
            appearance = appearanceNamed(option, optionValue(all, index));
        } else if (option == "--format") {
            format = formatOption(option, optionValue(all, index));
        } else {
            return false;
        }
        return true;
    });
    if (const auto* information = std::get_if<Information>(&parsed)) return *information;
    auto& operands = std::get<Operands>(parsed);
    // --format wins over the extension, so "--format svg out.png" writes SVG. An unknown extension
    // is an error only when --format is absent.
    const ImageFormat chosen = format ? *format : formatOf(operands.output);
    return PreviewCommand{appearance, chosen, std::move(operands)};
}

// What a PNG of `size` may hold; a vector document's limit, which has no pixels. Throws
// UsageError when the PNG would be too large.
ImageLimit outputLimit(Size size, const PreviewCommand& command) {
    // PDF and SVG have no pixel count to bound.
    if (command.format != ImageFormat::png) return vectorLimit(command.format);
    // rasterPixels may throw UsageError for a preview too large; the caller reports it as a usage
    // error.
    const PixelSize pixels = rasterPixels("the preview", size, command.operands.scale);
    return pngLimit(static_cast<int>(pixels.width), static_cast<int>(pixels.height));
}

std::optional<PlatformError> requestPreview(PreviewingController& controller,
                                            const FileUrl& document) {
    std::optional<PlatformError> outcome;
    // The error, if any, is the one the handler set by the time preparePreviewOfFileAtURL returns.
    controller.preparePreviewOfFileAtURL(
        document, [&outcome](std::optional<PlatformError> error) { outcome = std::move(error); });
    return outcome;
}

void writePreview(View& view, const Canvas& canvas, ImageFormat format, int fileDescriptor) {
    // Every format uses the same drawing pass, the view's display. PNG is drawn into a bitmap and
    // then encoded; PDF and SVG go through the vector writer straight to the descriptor.
    const DrawingPass draw = [&view] { view.display(); };
    switch (format) {
        case ImageFormat::png:
            writePng(drawBitmap(canvas, draw), fileDescriptor);
            return;
        case ImageFormat::pdf:
            writeVector(VectorFormat::pdf, canvas, draw, fileDescriptor);
            return;
        case ImageFormat::svg:
            writeVector(VectorFormat::svg, canvas, draw, fileDescriptor);
            return;
    }
}

}  // namespace

int hostPreviewExtension(Object& principal, const ExtensionInvocation& invocation) {
    const std::string_view program = invocation.programName;
    // The principal must be both a ViewController, for the view and its size, and a
    // PreviewingController, for the request. This is checked before the command line is read, so
    // even --help fails for a class that lacks either.
    auto* controller = dynamic_cast<ViewController*>(&principal);
    auto* previewing = dynamic_cast<PreviewingController*>(&principal);
    if (controller == nullptr || previewing == nullptr) {
        return failWith(program, invocation.description.principalClass, "shows no previews");
    }

    return withCommand(
        invocation, parseCommand, previewUsage, previewHelpText,
        [&](const PreviewCommand& command) {
            // The host loads the view first: its preferred content size is the size of the output.
            const std::shared_ptr<View> view = controller->view();
            if (!view)
                return failWith(program, invocation.description.principalClass, "has no view");
            const Size size = controller->preferredContentSize();
            // The limit is worked out before serveRequest, which checks what was made against it.
            // An oversized PNG is therefore a usage error before OUTPUT is opened or the document
            // read.
            std::optional<ImageLimit> limit;
            try {
                limit.emplace(outputLimit(size, command));
            } catch (const UsageError& error) {
                return reportUsageError(program, error.what(), previewUsage);
            }

            const Operands& operands = command.operands;
            // The lambda is the answer run in the restricted child, and `image` is the open file
            // it writes to. Font loading starts there, before the preview request.
            return serveRequest(invocation, operands, previewUsage, *limit, [&](int image) {
                startLoadingFonts();
                if (const std::optional<PlatformError> error =
                        requestPreview(*previewing, operands.document)) {
                    // A failed request is reported against INPUT, and nothing is written.
                    return failWith(program, operands.input, *error);
                }
                // writeOutput reports a std::system_error from the drawing or writing against
                // OUTPUT.
                return writeOutput(program, operands, [&] {
                    writePreview(*view, {size, operands.scale, command.appearance}, command.format,
                                 image);
                    return exitSuccess;
                });
            });
        });
}

}  // namespace platform
