// kestrin-info INPUT: prints what the extensions read from a book package, as one JSON object.
#include <cstdio>
#include <iostream>
#include <string_view>
#include <system_error>

#include "model/BookPreview.h"
#include "platform/CocoaError.h"
#include "platform/JsonWriter.h"

namespace {

constexpr std::string_view programName = "kestrin-info";

std::string recordAsJson(const model::BookPreview& book) {
    platform::json::ObjectWriter out;
    out.string("title", book.title());
    out.string("author", book.author());
    if (book.cover()) {
        out.beginObject("cover");
        out.number("width", book.cover()->size().width);
        out.number("height", book.cover()->size().height);
        out.endObject();
    } else {
        out.null("cover");
    }
    out.integer("pages", book.pages());
    return out.finish();
}

int usage() {
    std::cerr << "usage: " << programName << " INPUT\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return usage();
    const std::string_view input = argv[1];
    try {
        const model::BookPreview book = model::BookPreview::read(platform::FileUrl::fromPathOrUri(input));
        std::cout << recordAsJson(book) << '\n';
        return 0;
    } catch (const std::system_error& error) {
        std::cerr << programName << ": " << input << ": " << platform::describe(error) << '\n';
        return 1;
    }
}
