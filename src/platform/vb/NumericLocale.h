#pragma once
// Numbers written and read through the C library (printf, strtod), as
// libraries that write files do, independent of the desktop's locale.

namespace vb {

// While it lives, the calling thread's C library uses a point for decimals and
// no grouping, whatever LC_NUMERIC the process took from the desktop; the
// other categories stay as they were.
class CNumericLocale {
public:
    CNumericLocale();
    ~CNumericLocale();
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    void* m_locale = nullptr;
    void* m_previous = nullptr;
};

}  // namespace vb
