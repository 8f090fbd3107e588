#include "shortcode/PayloadFields.h"

#include <cstring>

namespace divovivazezo::request {

void PayloadFields::Assign(const FieldViews& values) {
    std::size_t bytes = 0;
    for (const std::optional<std::string_view>& value : values) {
        if (value) bytes += value->size() + 1;
    }
    heap_.reset(bytes > kInlineBytes ? new char[bytes] : nullptr);
    char* buffer = heap_ ? heap_.get() : inline_.data();
    std::size_t at = 0;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        start_[i] = kAbsent;
        if (!values[i]) continue;
        // An empty view may have no data to copy from.
        if (!values[i]->empty()) std::memcpy(buffer + at, values[i]->data(), values[i]->size());
        buffer[at + values[i]->size()] = '\0';
        start_[i] = at;
        at += values[i]->size() + 1;
    }
}

const char* PayloadFields::Text(Field field) const {
    const auto i = static_cast<std::size_t>(field);
    return start_[i] == kAbsent ? nullptr : Buffer() + start_[i];
}

}  // namespace divovivazezo::request
