#pragma once
// Paper bins: the device mode's codes and Qt's paper sources.
#include <QtPrintSupport/QPrinter>

namespace print {

struct PaperBinCode {
    int code;
    QPrinter::PaperSource source;
};

inline constexpr PaperBinCode kPaperBins[] = {
    {1, QPrinter::Upper},        {2, QPrinter::Lower},          {3, QPrinter::Middle},
    {4, QPrinter::Manual},       {5, QPrinter::Envelope},       {6, QPrinter::EnvelopeManual},
    {7, QPrinter::Auto},         {8, QPrinter::Tractor},        {9, QPrinter::SmallFormat},
    {10, QPrinter::LargeFormat}, {11, QPrinter::LargeCapacity}, {14, QPrinter::Cassette},
    {15, QPrinter::FormSource},
};

}  // namespace print
