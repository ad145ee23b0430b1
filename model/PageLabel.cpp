#include <string>

#include "model/BookPreview.h"
#include "model/PageCategory.h"
#include "platform/localization/Bundle.h"
#include "platform/localization/NumberFormatter.h"

namespace model {
namespace {

constexpr std::string_view placeholder = "%@";

// The template with its placeholder replaced by the one argument; a template without one is
// shown as it is.
std::string formatted(std::string text, std::string_view argument) {
    const std::size_t at = text.find(placeholder);
    if (at != std::string::npos) text.replace(at, placeholder.size(), argument);
    return text;
}

}  // namespace

std::string BookPreview::pageLabel() const {
    // Nothing is kept between calls: each label reads the bundle and the locale as they are now.
    return pageLabel(platform::Bundle::main(), platform::NumberFormatter::current());
}

std::string BookPreview::pageLabel(const platform::Bundle& bundle,
                                   const platform::NumberFormatter& numbers) const {
    if (!pages_) {
        // TRANSLATORS: Quick Look without measured pages
        return bundle.localizedString("No print layout yet", "");
    }
    const std::int64_t count = *pages_;
    const auto& localizations = bundle.preferredLocalizations();
    const std::string_view language =
        localizations.empty() ? std::string_view("en") : std::string_view(localizations.front());
    const std::string key = "pages." + std::string(pageCategory(count, language));
    // The default follows the count, not the category: only 1 is singular in English.
    const std::string_view fallback = count == 1 ? "%@ page" : "%@ pages";
    return formatted(bundle.localizedString(key, fallback), numbers.decimal(count));
}

}  // namespace model
