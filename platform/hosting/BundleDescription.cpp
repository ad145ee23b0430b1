/*
 * Reads Info.json from the resource directory, passing maximumSize to readFile as its limit, and
 * takes four strings from the parsed JSON. Any required key that is absent or not a string throws
 * CocoaError::fileReadCorruptFile. The root file stays unset when the attributes or the key are
 * missing.
 */
#include "platform/hosting/BundleDescription.h"

#include <optional>

#include "platform/base/CocoaError.h"
#include "platform/base/FileSystem.h"
#include "platform/json/Json.h"

namespace platform {
namespace {

constexpr std::int64_t maximumSize = 64 * 1024;

// An absent member and a member that holds no string both count as a corrupt file, so callers see
// one error for either case.
std::string stringAt(const json::Value& object, std::string_view key) {
    const std::optional<json::Value> value = object.member(key);
    const std::optional<std::string_view> text = value ? value->string() : std::nullopt;
    if (!text) throwCocoaError(CocoaError::fileReadCorruptFile);
    return std::string(*text);
}

}  // namespace

BundleDescription BundleDescription::read(const FileUrl& resources) {
    const ByteBuffer bytes = readFile(resources.appendingPathComponent(fileName), maximumSize);
    const json::Value description = json::parse(bytes);
    const std::optional<json::Value> extension = description.member("NSExtension");
    if (!extension) throwCocoaError(CocoaError::fileReadCorruptFile);
    const std::optional<json::Value> attributes = extension->member("NSExtensionAttributes");
    // The key counts as given whenever the attributes hold it at all; if its value is not a
    // string, stringAt throws instead of leaving it unset.
    const bool namesRootFile = attributes && attributes->member("KestrinPackageRootFile");
    return {stringAt(*extension, "NSExtensionPointIdentifier"),
            stringAt(*extension, "NSExtensionPrincipalClass"),
            stringAt(description, "CFBundleShortVersionString"),
            namesRootFile ? std::optional(stringAt(*attributes, "KestrinPackageRootFile"))
                          : std::nullopt};
}

}  // namespace platform
