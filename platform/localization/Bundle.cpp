/*
 * Finds a program's resource directory, lists the localizations that have a string table there,
 * orders them by the user's languages, and loads the table of the first. The constructor's
 * initializers depend on running in member order: preferred_ reads localizations_, and table_
 * reads preferred_.front(). preferredAmong never returns an empty list, because English is always
 * among the localizations and is always added last.
 */
#include "platform/localization/Bundle.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/base/FileSystem.h"
#include "platform/localization/PosixLocale.h"

namespace platform {
namespace {

constexpr std::string_view localizationSuffix = ".lproj";
constexpr std::string_view defaultTable = "Localizable.mo";

FileUrl tableOf(const FileUrl& resources, std::string_view localization) {
    return resources.appendingPathComponent(std::string(localization) +
                                            std::string(localizationSuffix) + "/" +
                                            std::string(defaultTable));
}

std::vector<std::string> localizationsIn(const FileUrl& resources) {
    // English is listed even without a table of its own, so preferredAmong can always end with it.
    // When it has no table, MessageCatalog::read gives an empty catalog and every lookup falls
    // back to the text passed in.
    std::vector<std::string> found{std::string(Bundle::developmentLocalization)};
    std::error_code error;
    // The error_code overloads throw nothing: a directory that cannot be opened or read stops the
    // scan with what was found so far, which is at least English.
    for (std::filesystem::directory_iterator entry(resources.path(), error), end;
         !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // A bare ".lproj" is skipped, so a localization name is never empty.
        if (name.size() <= localizationSuffix.size() || !name.ends_with(localizationSuffix))
            continue;
        std::string localization = name.substr(0, name.size() - localizationSuffix.size());
        std::error_code fileError;
        // Only a directory whose default table is a regular file counts, and an error while
        // checking it counts as absent.
        if (!std::filesystem::is_regular_file(tableOf(resources, localization).path(), fileError)) {
            continue;
        }
        found.push_back(std::move(localization));
    }
    // Sorting is needed for the binary_search in preferredAmong, and unique drops the second "en"
    // when an en.lproj table exists too.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// Each of the user's languages picks its regional localization ("pt-BR" for pt_BR), then the
// language's own; C and POSIX read English. English comes last whatever the user reads.
std::vector<std::string> preferredAmong(const std::vector<std::string>& localizations,
                                        const std::vector<std::string>& userLanguages) {
    std::vector<std::string> preferred;
    // Adds a candidate only when the bundle has it and it is not already listed, so a language
    // named twice keeps its first place.
    const auto add = [&](const std::string& candidate) {
        if (std::binary_search(localizations.begin(), localizations.end(), candidate) &&
            std::find(preferred.begin(), preferred.end(), candidate) == preferred.end()) {
            preferred.push_back(candidate);
        }
    };
    const std::string english(Bundle::developmentLocalization);
    for (const std::string& language : userLanguages) {
        const std::optional<LocaleName> locale = parseLocaleName(language);
        if (!locale) continue;
        if (locale->isPosix()) {
            add(english);
            continue;
        }
        // For "pt_BR.UTF-8" this tries "pt-BR" and then "pt"; for "de" it tries only "de".
        if (!locale->territory.empty()) add(locale->language + "-" + locale->territory);
        add(locale->language);
    }
    add(english);
    return preferred;
}

}  // namespace

Bundle Bundle::main() {
    return Bundle(mainResourceURL(), LocaleEnvironment::current().messageLanguages());
}

FileUrl Bundle::mainResourceURL() {
    // When the link cannot be read the path stays as written and names no resources: the program
    // still speaks the English written into it.
    return resourceDirectoryOf(FileUrl::fromPath("/proc/self/exe").resolvingSymlinksInPath());
}

Bundle::Bundle(const FileUrl& resources, const std::vector<std::string>& userLanguages)
    : localizations_(localizationsIn(resources)),
      preferred_(preferredAmong(localizations_, userLanguages)),
      table_(MessageCatalog::read(tableOf(resources, preferred_.front()))) {}

FileUrl Bundle::resourceDirectoryOf(const FileUrl& executable) {
    const std::string name = executable.lastPathComponent();
    const FileUrl beside =
        executable.appendingPathComponent("../" + name + ".resources").standardized();
    // The build-tree directory wins when it exists. Otherwise the installed path is returned
    // unchecked, and if it is missing the bundle holds only English.
    if (isDirectory(beside)) return beside;
    return executable.appendingPathComponent("../../share/kestrin-previews/" + name).standardized();
}

std::string Bundle::localizedString(std::string_view key, std::string_view value) const {
    if (const std::optional<std::string_view> text = table_.find(key)) return std::string(*text);
    return std::string(value.empty() ? key : value);
}

}  // namespace platform
