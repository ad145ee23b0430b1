#include "model/PageCategory.h"

namespace model {

std::string_view pageCategory(std::int64_t count, std::string_view language) {
    // C++ remainders truncate toward zero and keep the sign of the count, so no negative count
    // ever meets a condition below.
    const std::int64_t lastDigit = count % 10;
    const std::int64_t lastTwoDigits = count % 100;
    if (language == "is") {
        return lastDigit == 1 && lastTwoDigits != 11 ? "one" : "other";
    }
    if (language == "cs") {
        if (count == 1) return "one";
        return count >= 2 && count <= 4 ? "few" : "other";
    }
    if (language == "pl") {
        if (count == 1) return "one";
        const bool fewEnding = lastDigit >= 2 && lastDigit <= 4;
        const bool teen = lastTwoDigits >= 12 && lastTwoDigits <= 14;
        return fewEnding && !teen ? "few" : "other";
    }
    return count == 1 ? "one" : "other";
}

}  // namespace model
