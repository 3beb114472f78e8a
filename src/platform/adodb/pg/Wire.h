#pragma once
// The server's values as libpq hands them in binary form: the numbers of the
// built-in types (pg_type.oid, fixed since long) and big-endian numbers.
#include <cstdint>
#include <cstring>

namespace adodb::pg::wire {

enum TypeNumber : unsigned {
    kBool = 16,
    kBytea = 17,
    kChar = 18,
    kName = 19,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kUnknown = 705,
    kVoid = 2278,  // what a function that returns nothing gives: no bytes in either form
    kBpChar = 1042,
    kVarChar = 1043,
    kNumeric = 1700,
};

// A number of sizeof(T) bytes, most significant first.
template <class T> T bigEndian(const char* p)
{
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v = (v << 8) | uint8_t(p[i]);
    T out;
    if constexpr (sizeof(T) == 8) {
        std::memcpy(&out, &v, 8);
    } else if constexpr (sizeof(T) == 4) {
        const uint32_t w = uint32_t(v);
        std::memcpy(&out, &w, 4);
    } else {
        const uint16_t w = uint16_t(v);
        std::memcpy(&out, &w, 2);
    }
    return out;
}

}  // namespace adodb::pg::wire
