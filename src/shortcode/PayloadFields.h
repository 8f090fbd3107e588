// The values read from a payload, kept for the C interface, which hands each out
// NUL-terminated for as long as the opened request lives: all of them in one
// buffer, inside the object while they are short, so that a typical opening
// allocates nothing for them.
#ifndef DIVOVIVAZEZO_SHORTCODE_PAYLOADFIELDS_H
#define DIVOVIVAZEZO_SHORTCODE_PAYLOADFIELDS_H

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "divovivazezo.h"

namespace divovivazezo::request {

enum class Field {
    RequestText = DVZ_FIELD_REQUEST_TEXT,
    RequestCode = DVZ_FIELD_REQUEST_CODE,
    LicenseCode = DVZ_FIELD_LICENSE_CODE,
    MachineId = DVZ_FIELD_MACHINE_ID,
    ProductName = DVZ_FIELD_PRODUCT_NAME,
    IdentifyCode = DVZ_FIELD_IDENTIFY_CODE,
};
inline constexpr std::size_t kFieldCount = 6;

// The values of one payload layout as they stand in the payload; the other
// layout's fields are absent.
using FieldViews = std::array<std::optional<std::string_view>, kFieldCount>;

class PayloadFields {
public:
    PayloadFields() = default;
    PayloadFields(PayloadFields&&) noexcept = default;
    PayloadFields& operator=(PayloadFields&&) noexcept = default;

    // Copies the values (payloads hold no NUL, so each ends at the NUL written
    // after it). Throws std::bad_alloc.
    void Assign(const FieldViews& values);

    // Null for an absent field.
    const char* Text(Field field) const;

private:
    static constexpr std::size_t kInlineBytes = 128;
    static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);

    const char* Buffer() const { return heap_ ? heap_.get() : inline_.data(); }

    std::array<char, kInlineBytes> inline_{};
    std::unique_ptr<char[]> heap_;
    std::array<std::size_t, kFieldCount> start_ = {kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent};
};

}  // namespace divovivazezo::request

#endif  // DIVOVIVAZEZO_SHORTCODE_PAYLOADFIELDS_H
