// Parsing with RapidJSON's event reader: it scans strings sixteen bytes at a time and builds no
// tree of its own, so a document costs little memory beyond the part that is kept. The reader is
// more lenient than this layer, so the handler and the checks around it add what it lets through:
// a scalar at the top level, invalid UTF-8 and lone low-surrogate escapes (decoded strings are
// validated; outside strings the reader accepts ASCII only), deep nesting, and a NUL byte that
// ends the document early.
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/CocoaError.h"
#include "platform/json/Json.h"
#include "platform/json/JsonDocument.h"

namespace platform::json {
namespace {

constexpr unsigned maximumDepth = 512;

// A node has room for string offsets and lengths up to the size of the text, and decoding never
// makes a string longer than its source.
constexpr std::size_t maximumSize = Node::maximumTextSize;

// Integer literals within the range arrive as integers. A number beyond the range arrives as the
// nearest double, and those just below -2^63 round to -2^63 itself, so a double of that magnitude
// is refused even though -2^63 is in the range.
std::optional<std::int64_t> integralValue(double number) noexcept {
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (!(std::fabs(number) < limit) || std::trunc(number) != number) return std::nullopt;
    return static_cast<std::int64_t>(number);
}

// Appends nodes in document order and closes each container once its last descendant is in.
class TreeBuilder {
  public:
    explicit TreeBuilder(Document& document) noexcept : document_(document) {}

    void value(const Node& node) { document_.nodes.push_back(node); }

    void integer(std::int64_t number) {
        if (Node::holds(number)) {
            value(Node::integer(number));
        } else {
            value(Node::wideInteger(document_.wideIntegers.size()));
            document_.wideIntegers.push_back(number);
        }
    }

    void string(std::string_view text) {
        value(Node::string(document_.text.size(), text.size()));
        document_.text.append(text.data(), text.size());
    }

    void open(Node::Kind kind) {
        value(Node(kind));
        open_.push_back(document_.nodes.size() - 1);
    }

    void close() {
        Node& container = document_.nodes[open_.back()];
        container = Node::container(container.kind(), document_.nodes.size());
        open_.pop_back();
    }

  private:
    Document& document_;
    std::vector<std::size_t> open_;  // indexes of the containers not yet closed
};

// Receives the reader's events, refuses what the reader lets through, and passes on to the tree
// what is kept: everything, or the first member of each wanted key of the top-level object.
class StrictHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, StrictHandler> {
  public:
    // Keeps the whole document when no keys are given.
    StrictHandler(TreeBuilder& builder, std::optional<std::span<const std::string_view>> keptKeys)
        : builder_(builder), keepAll_(!keptKeys), keeping_(keepAll_) {
        if (keptKeys) wanted_.assign(keptKeys->begin(), keptKeys->end());
    }

    bool Null() {
        return scalar([this] { builder_.value(Node(Node::Kind::null)); });
    }
    bool Bool(bool value) {
        return scalar([this, value] { builder_.value(Node::boolean(value)); });
    }
    bool Int(int value) { return integer(value); }
    bool Uint(unsigned value) { return integer(value); }
    bool Int64(std::int64_t value) { return integer(value); }
    bool Uint64(std::uint64_t value) {
        if (value > std::numeric_limits<std::int64_t>::max())
            return Double(static_cast<double>(value));
        return integer(static_cast<std::int64_t>(value));
    }
    // Numbers are only ever read as integers, so one with no integral value keeps none.
    bool Double(double value) {
        if (const auto integral = integralValue(value)) return integer(*integral);
        return scalar([this] { builder_.value(Node(Node::Kind::number)); });
    }

    bool String(const char* text, rapidjson::SizeType length, bool) {
        if (!isValidText(text, length)) return false;
        return scalar([this, text, length] { builder_.string({text, length}); });
    }

    bool Key(const char* text, rapidjson::SizeType length, bool) {
        if (!isValidText(text, length)) return false;
        const std::string_view key(text, length);
        if (depth_ == 1 && !keepAll_) keeping_ = claim(key);
        if (keeping_) builder_.string(key);
        return true;
    }

    bool StartObject() { return open(Node::Kind::object); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(Node::Kind::array); }
    bool EndArray(rapidjson::SizeType) { return close(); }

    // Why the handler stopped the reader.
    std::string_view failure() const noexcept { return failure_; }

  private:
    bool fail(std::string_view reason) noexcept {
        failure_ = reason;
        return false;
    }

    bool isValidText(const char* text, std::size_t length) noexcept {
        return simdjson::validate_utf8(text, length) || fail("Invalid UTF-8 in a string");
    }

    bool integer(std::int64_t value) {
        return scalar([this, value] { builder_.integer(value); });
    }

    bool isInsideContainer() noexcept {
        return depth_ > 0 || fail("The top-level value is not an object or an array");
    }

    // Passes a scalar on to the tree, through `keep`, when it is kept.
    template <typename Keep>
    bool scalar(Keep keep) {
        if (!isInsideContainer()) return false;
        if (keeping_) keep();
        return true;
    }

    // The top-level container is always kept, so the caller learns what kind it is.
    bool open(Node::Kind kind) {
        if (depth_ == maximumDepth) return fail("Too deeply nested");
        ++depth_;
        if (depth_ == 1 || keeping_) builder_.open(kind);
        return true;
    }

    bool close() {
        if (depth_ == 1 || keeping_) builder_.close();
        --depth_;
        return true;
    }

    // Whether this top-level key is wanted and not yet kept.
    bool claim(std::string_view key) {
        const auto found = std::find(wanted_.begin(), wanted_.end(), key);
        if (found == wanted_.end()) return false;
        wanted_.erase(found);
        return true;
    }

    TreeBuilder& builder_;
    const bool keepAll_;
    bool keeping_;  // whether the events below the top level go to the tree
    std::vector<std::string_view> wanted_;
    unsigned depth_ = 0;
    std::string_view failure_;
};

[[noreturn]] void throwJsonError(std::string_view reason, std::size_t offset) {
    throwCocoaError(CocoaError::propertyListReadCorrupt,
                    std::string(reason) + " at offset " + std::to_string(offset));
}

std::string_view readerMessage(rapidjson::ParseErrorCode code) {
    std::string_view message = rapidjson::GetParseError_En(code);
    if (message.ends_with('.')) message.remove_suffix(1);
    return message;
}

// Parses the text at `begin`, which the buffer's zero padding ends for the reader and lets it scan
// ahead in blocks: read as it is (a StringStream), or with strings decoded over their own bytes
// (an InsituStringStream, with kParseInsituFlag). Both report the same offsets.
template <unsigned parseFlags, typename Stream, typename Char>
Value parseDocument(Char* begin, std::size_t size,
                    std::optional<std::span<const std::string_view>> keptKeys) {
    if (size > maximumSize) throwJsonError("The document is too large", 0);
    const auto document = std::make_shared<Document>();
    TreeBuilder builder(*document);
    StrictHandler handler(builder, keptKeys);
    Stream stream(begin);
    rapidjson::Reader reader;
    // The recursive reader is the faster one; the handler refuses each container beyond the depth
    // limit before the reader descends into it, so the recursion stays shallow.
    const rapidjson::ParseResult result = reader.Parse<parseFlags>(stream, handler);
    if (result.IsError()) {
        throwJsonError(result.Code() == rapidjson::kParseErrorTermination
                           ? handler.failure()
                           : readerMessage(result.Code()),
                       result.Offset());
    }
    if (stream.Tell() != size) throwJsonError("Unexpected NUL byte", stream.Tell());
    return document->valueOf(document->nodes.data());
}

Value parseAsItIs(const ByteBuffer& text,
                  std::optional<std::span<const std::string_view>> keptKeys) {
    const char* begin = text.empty() ? "" : reinterpret_cast<const char*>(text.data());
    return parseDocument<rapidjson::kParseDefaultFlags, rapidjson::StringStream>(begin, text.size(),
                                                                                 keptKeys);
}

}  // namespace

Value parse(const ByteBuffer& text) { return parseAsItIs(text, std::nullopt); }

Value parseKeeping(const ByteBuffer& text, std::span<const std::string_view> topLevelKeys) {
    return parseAsItIs(text, topLevelKeys);
}

Value parseKeepingInPlace(ByteBuffer text, std::span<const std::string_view> topLevelKeys) {
    char nothing[1] = {};
    char* begin = text.empty() ? nothing : reinterpret_cast<char*>(text.data());
    // What is kept is copied into the document, so the buffer may go once parsed.
    return parseDocument<rapidjson::kParseInsituFlag, rapidjson::InsituStringStream>(
        begin, text.size(), topLevelKeys);
}

}  // namespace platform::json
