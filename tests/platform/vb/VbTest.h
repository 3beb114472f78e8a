#pragma once
#include "platform/vb/Vb.h"

#include <gtest/gtest.h>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// Runs with '.' and ',' as separators and puts the previous ones back.
class SeparatorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        decimal = vb::decimalSeparator();
        group = vb::groupSeparator();
        vb::setSeparators(u'.', u',');
    }
    void TearDown() override { vb::setSeparators(decimal, group); }
    QChar decimal, group;
};
