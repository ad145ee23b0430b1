// make-limit-package DIR [COVER]: writes a book package at the size limits: a 64 MiB book file of
// realistic content (metadata, a thousand assets, long chapters of non-ASCII text with escapes),
// a 16 MiB styles file and a preview cache that matches both, so a reader must hash them.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "model/PackageLimits.h"
#include "support/BookPackageBuilder.h"
#include "support/FileTree.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view sentences[] = {
    "The tide turned at midnight, and the keeper wrote it down. ",
    "Příliš žluťoučký kůň úpěl ďábelské ódy, řekla Věra. ",
    "Þórður sá ægifagra sól rísa yfir fjörðinn. ",
    "Zażółć gęślą jaźń — powiedział i zamknął okno. ",
    "\\\"Wait for the third wave,\\\" the old man said.\\n ",
    "Ça ne fait rien; l\\u2019été est long. ",
    "Die Brücke über den Fluß war längst verschwunden. ",
    "\\ud83c\\udf0a The sea kept its own counsel. ",
};

// Picks sentence (seed * 7 + i * 3) % 8; as 3 and 8 share no factor, any eight steps hit every
// sentence, and twelve repeat four. For seed 1, i = 0, 1, 2 gives 7, 2, 5.
std::string paragraph(std::size_t seed) {
    std::string text;
    for (std::size_t i = 0; i < 12; ++i)
        text += sentences[(seed * 7 + i * 3) % std::size(sentences)];
    return text;
}

// The result never exceeds `limit`: chapters are added only while the next one and the closing
// still fit, so it usually ends a little short.
std::string bookText(std::size_t limit) {
    std::string book =
        "{\n  \"metadata\": {\"title\": \"The Long Archive\", \"authorName\": \"Ása Þórsdóttir\", "
        "\"coverImageAssetId\": \"asset-0500\", \"language\": \"is\"},\n  \"assets\": [\n";
    for (int i = 0; i < 1000; ++i) {
        char entry[160];
        std::snprintf(
            entry, sizeof entry,
            "    {\"id\": \"asset-%04d\", \"filename\": \"images/cover.jpg\", \"kind\": \"image\", "
            "\"width\": %d, \"height\": %d}%s\n",
            i, 600 + i, 900 + i, i == 999 ? "" : ",");
        book += entry;
    }
    book += "  ],\n  \"chapters\": [\n";
    const std::string closing = "\n  ]\n}\n";
    // Chapter n uses seeds n to n + 39, so neighbouring chapters share most paragraphs, each moved
    // one place.
    for (std::size_t chapter = 0;; ++chapter) {
        std::string next = (chapter == 0 ? "" : ",\n") + std::string("    {\"title\": \"Chapter ") +
                           std::to_string(chapter + 1) + "\", \"paragraphs\": [";
        for (std::size_t p = 0; p < 40; ++p)
            next += (p == 0 ? "\"" : ", \"") + paragraph(chapter + p) + "\"";
        next += "]}";
        // Counting `closing` here keeps the final append within `limit`.
        if (book.size() + next.size() + closing.size() > limit) break;
        book += next;
    }
    return book + closing;
}

std::string stylesText(std::size_t size) {
    std::string styles;
    // Adds whole rules until the text reaches `size`; the resize below then cuts the last rule
    // mid-way to give exactly `size` bytes.
    for (std::size_t rule = 0; styles.size() < size; ++rule) {
        styles +=
            ".style-" + std::to_string(rule) +
            " { font-family: \"Libertinus Serif\"; font-size: " + std::to_string(9 + rule % 5) +
            "pt; margin: 0 0 " + std::to_string(rule % 7) + "pt 0; }\n";
    }
    styles.resize(size);
    return styles;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: make-limit-package DIR [COVER]\n";
        return 2;
    }
    const fs::path package = argv[1];
    testing_support::BookPackageBuilder limitPackage;
    limitPackage.manifest =
        R"({"version": "1", "bookFile": "content/book.json", "stylesFile": "styles/book.css", "assetsDir": "assets"})";
    limitPackage.bookFile = "content/book.json";
    limitPackage.book = bookText(model::limits::bookFile);
    limitPackage.stylesFile = "styles/book.css";
    limitPackage.styles = stylesText(model::limits::stylesFile);
    limitPackage.coverFile = "assets/images/cover.jpg";
    // Without a COVER argument the package is written with no cover contents.
    limitPackage.cover =
        argc == 3 ? std::optional(testing_support::contentsOf(argv[2])) : std::nullopt;
    limitPackage.previewCache =
        R"({"version": 1, "source": {"bookHash": "$bookHash", "stylesHash": "$stylesHash"}, "pageCount": 48213})";
    limitPackage.writeAt(package);
    // Prints the package path so a calling script can pick it up.
    std::cout << package.string() << '\n';
    return 0;
}
