// The package reader: the manifest and the book file must be sound; title, author, cover and page
// count quietly take their defaults. The order of the steps decides which error a broken package
// yields.
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <future>
#include <span>
#include <utility>

#include "model/BookPreview.h"
#include "model/BoundedData.h"
#include "model/ConcurrentDigest.h"
#include "model/ConfinedUrl.h"
#include "model/CoverAsset.h"
#include "model/Digest.h"
#include "model/PackageLimits.h"
#include "model/ReadObserver.h"
#include "model/StylesDigest.h"
#include "platform/base/CocoaError.h"
#include "platform/base/DisplayText.h"
#include "platform/base/FileSystem.h"
#include "platform/base/HostPlaceholder.h"
#include "platform/base/UnicodeText.h"
#include "platform/images/ImageDecoding.h"
#include "platform/json/Json.h"

namespace model {
namespace {

using platform::FileUrl;
using platform::json::Value;

[[noreturn]] void throwCorruptFile() {
    platform::throwCocoaError(platform::CocoaError::fileReadCorruptFile);
}

class Reasons {
  public:
    explicit Reasons(ReadObserver* observer) : observer_(observer) {}
    void defaulted(RecordField field, std::string_view reason) const {
        if (observer_ != nullptr) observer_->fieldDefaulted(field, reason);
    }
    void defaulted(RecordField field, std::string_view reason,
                   const std::system_error& error) const {
        if (observer_ != nullptr)
            observer_->fieldDefaulted(field,
                                      std::string(reason) + ": " + platform::describe(error));
    }

  private:
    ReadObserver* observer_;
};

std::optional<std::string_view> stringMember(const Value& object, std::string_view key) {
    const std::optional<Value> value = object.member(key);
    return value ? value->string() : std::nullopt;
}

FileUrl confinedOrFail(const FileUrl& root, const Value& manifest, std::string_view key) {
    const std::optional<std::string_view> relative = stringMember(manifest, key);
    if (!relative) throwCorruptFile();
    std::optional<FileUrl> url = confinedUrl(root, *relative);
    if (!url) throwCorruptFile();
    return *std::move(url);
}

struct Manifest {
    FileUrl bookFile;
    FileUrl stylesFile;
    FileUrl assetsDirectory;
};

Manifest readManifest(const FileUrl& root) {
    const std::optional<FileUrl> url = confinedUrl(root, "manifest.json");
    if (!url) throwCorruptFile();
    const platform::ByteBuffer bytes = boundedData(*url, limits::manifest);
    const Value manifest = platform::json::parse(bytes);
    if (!manifest.isObject()) throwCorruptFile();
    const std::optional<std::string_view> version = stringMember(manifest, "version");
    if (!version || !platform::canonicallyEqual(*version, "1")) throwCorruptFile();
    return Manifest{confinedOrFail(root, manifest, "bookFile"),
                    confinedOrFail(root, manifest, "stylesFile"),
                    confinedOrFail(root, manifest, "assetsDir")};
}

std::string title(const Value& metadata, const FileUrl& packageAsReceived, const Reasons& reasons) {
    const std::optional<std::string_view> title = stringMember(metadata, "title");
    if (title && !title->empty()) return std::string(*title);
    reasons.defaulted(RecordField::title, title ? "title is empty" : "title is not a string");
    // Named after the package as the host handed it over, so a link gives its own name; a name in
    // another encoding shows as the desktop shows it. A sandboxing host's placeholder is no name
    // of the package's, and gives none.
    const std::optional<FileUrl> named = platform::namingUrl(packageAsReceived);
    return named ? platform::displayText(named->deletingPathExtension().lastPathComponent())
                 : std::string();
}

bool isArrayOfObjects(const Value& value) {
    if (!value.isArray()) return false;
    for (const Value& element : value.elements()) {
        if (!element.isObject()) return false;
    }
    return true;
}

std::optional<platform::Image> cover(const Value& book, const Value& metadata,
                                     const FileUrl& assetsDirectory, const Reasons& reasons) {
    const auto noCover = [&](std::string_view reason) {
        reasons.defaulted(RecordField::cover, reason);
        return std::nullopt;
    };
    const std::optional<std::string_view> coverId = stringMember(metadata, "coverImageAssetId");
    if (!coverId) return noCover("coverImageAssetId is not a string");
    const std::optional<Value> assets = book.member("assets");
    if (!assets || !isArrayOfObjects(*assets)) return noCover("assets is not an array of objects");

    // Only the first asset with the cover's id counts, even when it proves unusable.
    platform::CanonicalText coverText(*coverId);
    const std::optional<Value> asset = coverAsset(*assets, coverText);
    if (!asset) return noCover("coverImageAssetId names no asset");
    const std::optional<std::string_view> filename = stringMember(*asset, "filename");
    if (!filename) return noCover("the cover asset's filename is not a string");
    const std::optional<FileUrl> url = confinedUrl(assetsDirectory, *filename);
    if (!url) return noCover("the cover asset's filename leads out of the assets directory");

    std::optional<platform::Image> image;
    try {
        image = platform::decodeImage(boundedData(*url, limits::coverImage));
    } catch (const std::system_error& error) {
        reasons.defaulted(RecordField::cover, "the cover file cannot be read", error);
        return std::nullopt;
    }
    if (!image) return noCover("the cover file is no image");
    return image;
}

bool isObjectOfStrings(const Value& value) {
    if (!value.isObject()) return false;
    for (const auto& [key, member] : value.members()) {
        if (!member.string()) return false;
    }
    return true;
}

bool hashMatches(const Value& source, std::string_view key, std::string_view digest) {
    const std::optional<std::string_view> stored = stringMember(source, key);
    return stored && platform::canonicallyEqual(*stored, digest);
}

std::optional<FileUrl> previewCacheUrl(const FileUrl& root) {
    return confinedUrl(root, ".kestrin-preview.json");
}

// The book file's digest, which only a page count needs: taken before the bytes were parsed in
// place, or taken from the bytes, kept as they were read, once it is asked for.
class BookDigest {
  public:
    explicit BookDigest(std::string digest) : digest_(std::move(digest)) {}
    explicit BookDigest(platform::ByteBuffer bytes) : bytes_(std::move(bytes)) {}

    std::string value() const { return digest_ ? *digest_ : digest(bytes_.bytes()); }

  private:
    std::optional<std::string> digest_;
    platform::ByteBuffer bytes_;
};

// The styles file's digest, which may never be needed: taken when first asked for, on the thread
// that asks, or beside the reading of a large book.
using StylesDigest = std::shared_future<std::optional<std::string>>;

StylesDigest stylesDigestWhenAskedFor(const FileUrl& stylesFile) {
    return std::async(std::launch::deferred, [stylesFile] { return stylesDigest(stylesFile); })
        .share();
}

// From this size of book file, its digest and the styles file's are taken on a thread of their
// own while the book is read and parsed; below it, that is too short to hide a thread's start
// behind.
constexpr std::int64_t hashedAsideFrom = std::int64_t{1} << 20;

// Chapters and everything else are checked but not kept: only these are ever read.
constexpr std::array<std::string_view, 2> neededKeys{"metadata", "assets"};

// The book file, keeping only what the reader uses, and when a page count is wanted, its digest
// and the styles file's.
struct Book {
    Value value;
    std::optional<BookDigest> digest;
    StylesDigest stylesDigest;
};

// A large book whose page count a preview cache may give: another thread hashes the styles file
// (which a matching book digest will want) while the book's first pieces are read, then the book
// as it is read and while it is parsed, which leaves the bytes as they are.
Book readHashingAside(const platform::LocatedFile& file, std::int64_t size,
                      const FileUrl& stylesFile) {
    std::promise<std::optional<std::string>> styles;
    platform::ByteBuffer bytes;
    // After the bytes and the promise, so that its thread is done with them first.
    ConcurrentDigest bookDigest([&styles, &stylesFile] {
        try {
            styles.set_value(stylesDigest(stylesFile));
        } catch (...) {
            styles.set_exception(std::current_exception());
        }
    });
    file.read(size, bytes, [&](std::span<const std::byte> read) { bookDigest.arrived(read); });
    std::optional<Value> value;
    try {
        value = platform::json::parseKeeping(bytes, neededKeys);
    } catch (...) {
        bookDigest.value();  // a digest that fails, fails first, as when it was taken first
        throw;
    }
    BookDigest digest(bookDigest.value());
    return {*std::move(value), std::move(digest), styles.get_future().share()};
}

Book readBook(const FileUrl& root, const Manifest& manifest, BookPreview::PageCount pageCount) {
    const platform::LocatedFile file(manifest.bookFile);
    const std::int64_t size = boundedSize(file, limits::bookFile);
    if (pageCount == BookPreview::PageCount::unwanted)
        return {platform::json::parseKeepingInPlace(file.read(size), neededKeys), std::nullopt, {}};

    // Parsing in place is faster but overwrites the bytes, so the digest is taken first, when the
    // package has a preview cache to need it. Without one (as far as can be seen now: pages()
    // reads the cache itself later), the bytes are parsed as they are and hashed only if a cache
    // turns up after all.
    const std::optional<FileUrl> cache = previewCacheUrl(root);
    const bool cached = cache && platform::fileExists(*cache);
    if (cached && size >= hashedAsideFrom) return readHashingAside(file, size, manifest.stylesFile);
    platform::ByteBuffer bytes = file.read(size);
    if (cached) {
        BookDigest bookDigest(digest(bytes.bytes()));
        return {platform::json::parseKeepingInPlace(std::move(bytes), neededKeys),
                std::move(bookDigest), stylesDigestWhenAskedFor(manifest.stylesFile)};
    }
    Value value = platform::json::parseKeeping(bytes, neededKeys);
    return {std::move(value), BookDigest(std::move(bytes)),
            stylesDigestWhenAskedFor(manifest.stylesFile)};
}

std::optional<std::int64_t> pages(const FileUrl& root, const Book& book, const Reasons& reasons) {
    const auto noPages = [&](std::string_view reason) {
        reasons.defaulted(RecordField::pages, reason);
        return std::nullopt;
    };
    const std::optional<FileUrl> url = previewCacheUrl(root);
    if (!url) return noPages("the preview cache file leads out of the package");
    std::optional<Value> cache;
    try {
        const platform::ByteBuffer bytes = boundedData(*url, limits::previewCache);
        cache = platform::json::parse(bytes);
    } catch (const std::system_error& error) {
        reasons.defaulted(RecordField::pages, "the preview cache file cannot be read", error);
        return std::nullopt;
    }
    if (!cache->isObject()) return noPages("the preview cache is not a JSON object");
    const std::optional<Value> version = cache->member("version");
    if (!version || version->integer() != 1) return noPages("the preview cache's version is not 1");
    const std::optional<Value> source = cache->member("source");
    if (!source || !isObjectOfStrings(*source))
        return noPages("the preview cache's source is not an object of strings");
    if (!hashMatches(*source, "bookHash", book.digest->value()))
        return noPages("bookHash does not match the book file");

    // Asked for only now: the styles file matters only while a page count can still result.
    const std::optional<std::string>& stylesHash = book.stylesDigest.get();
    if (!stylesHash) return noPages("the styles file cannot be read within its limit");
    if (!hashMatches(*source, "stylesHash", *stylesHash))
        return noPages("stylesHash does not match the styles file");

    const std::optional<Value> pageCount = cache->member("pageCount");
    const std::optional<std::int64_t> count = pageCount ? pageCount->integer() : std::nullopt;
    if (!count) return noPages("pageCount is not an integer");
    if (*count < 1) return noPages("pageCount is below 1");
    return count;
}

std::string author(const Value& metadata, const Reasons& reasons) {
    const std::optional<std::string_view> author = stringMember(metadata, "authorName");
    if (author) return std::string(*author);
    reasons.defaulted(RecordField::author, "authorName is not a string");
    return {};
}

BookPreview readPackage(const FileUrl& url, BookPreview::PageCount pageCount,
                        ReadObserver* observer) {
    const Reasons reasons(observer);
    const FileUrl root = url.resolvingSymlinksInPath().standardized();
    const Manifest manifest = readManifest(root);

    const Book book = readBook(root, manifest, pageCount);
    if (!book.value.isObject()) throwCorruptFile();
    const std::optional<Value> metadata = book.value.member("metadata");
    if (!metadata || !metadata->isObject()) throwCorruptFile();

    std::string bookTitle = title(*metadata, url, reasons);
    std::optional<platform::Image> bookCover =
        cover(book.value, *metadata, manifest.assetsDirectory, reasons);
    const std::optional<std::int64_t> bookPages =
        book.digest ? pages(root, book, reasons) : std::nullopt;
    std::string bookAuthor = author(*metadata, reasons);
    return BookPreview(std::move(bookTitle), std::move(bookAuthor), std::move(bookCover),
                       bookPages);
}

}  // namespace

BookPreview BookPreview::read(const FileUrl& url, PageCount pageCount) {
    return readPackage(url, pageCount, nullptr);
}

BookPreview BookPreview::read(const FileUrl& url, ReadObserver& observer) {
    return readPackage(url, PageCount::wanted, &observer);
}

}  // namespace model
