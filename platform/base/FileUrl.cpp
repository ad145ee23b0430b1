#include "platform/base/FileUrl.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace platform {
namespace {

// The kernel's own limit on links followed in one lookup; past it a path stays as written, and
// opening it fails the same way.
constexpr int maximumLinksFollowed = 40;

std::vector<std::string> components(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string joined(const std::vector<std::string>& parts) {
    if (parts.empty()) return "/";
    std::string path;
    for (const auto& part : parts) path += "/" + part;
    return path;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::optional<FileUrl> FileUrl::fromPathOrUri(std::string_view text) {
    constexpr std::string_view scheme = "file://";
    if (!text.starts_with(scheme)) return fromPath(text);
    std::string_view rest = text.substr(scheme.size());
    // file://localhost/path and file:///path name the same place; any other host is not here.
    constexpr std::string_view localhost = "localhost";
    if (rest.starts_with(localhost)) rest.remove_prefix(localhost.size());
    if (!rest.starts_with('/')) return std::nullopt;
    return fromPath(percentDecoded(rest));
}

FileUrl FileUrl::fromPath(std::string_view path) {
    std::string absolute(path);
    if (absolute.empty() || absolute.front() != '/') {
        absolute = std::filesystem::current_path().string() + "/" + absolute;
    }
    while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    return FileUrl(std::move(absolute));
}

FileUrl FileUrl::appendingPathComponent(std::string_view text) const {
    std::string path = path_;
    if (path.back() != '/') path += '/';
    path += text;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return FileUrl(std::move(path));
}

FileUrl FileUrl::resolvingSymlinksInPath() const {
    // Components still to visit, the next one last.
    std::vector<std::string> pending = components(path_);
    std::reverse(pending.begin(), pending.end());
    std::vector<std::string> resolved;
    // How many trailing components of `resolved` do not exist. A ".." may lead back onto
    // existing ground, where links are resolved again: a tail such as "missing/../link" must
    // not hide a link from the caller.
    std::size_t missingDepth = 0;
    int linksFollowed = 0;

    while (!pending.empty()) {
        std::string part = std::move(pending.back());
        pending.pop_back();
        if (part == ".") continue;
        if (part == "..") {
            if (!resolved.empty()) resolved.pop_back();
            if (missingDepth > 0) --missingDepth;
            continue;
        }
        resolved.push_back(std::move(part));
        if (missingDepth > 0) {
            ++missingDepth;
            continue;
        }
        const std::string current = joined(resolved);
        struct stat status {};
        // A NUL byte would hide the rest of the name from lstat: such a name exists nowhere.
        if (current.find('\0') != std::string::npos || ::lstat(current.c_str(), &status) != 0) {
            missingDepth = 1;
            continue;
        }
        if (!S_ISLNK(status.st_mode)) continue;
        // Past the limit the whole path stays as written: the links resolved so far followed by
        // the rest as written would be a shorter path, which the kernel opens with a fresh
        // count, through the very links left unresolved.
        if (++linksFollowed > maximumLinksFollowed) return *this;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0) {
            missingDepth = 1;
            continue;
        }
        target.resize(static_cast<std::size_t>(length));
        resolved.pop_back();
        if (!target.empty() && target.front() == '/') resolved.clear();
        std::vector<std::string> targetParts = components(target);
        pending.insert(pending.end(), targetParts.rbegin(), targetParts.rend());
    }
    return FileUrl(joined(resolved));
}

FileUrl FileUrl::standardized() const {
    std::vector<std::string> parts;
    for (auto& part : components(path_)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    return FileUrl(joined(parts));
}

std::string FileUrl::lastPathComponent() const {
    if (path_ == "/") return path_;
    return path_.substr(path_.rfind('/') + 1);
}

FileUrl FileUrl::deletingPathExtension() const {
    const std::string last = lastPathComponent();
    const std::size_t dot = last.rfind('.');
    // A leading dot starts a hidden name, not an extension.
    if (dot == std::string::npos || dot == 0 || dot + 1 == last.size()) return FileUrl(path_);
    return FileUrl(path_.substr(0, path_.size() - (last.size() - dot)));
}

FileUrl FileUrl::beneath(const FileUrl& root) const {
    FileUrl url(path_);
    url.root_ = root.path_;
    return url;
}

}  // namespace platform
