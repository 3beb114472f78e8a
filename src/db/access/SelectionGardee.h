#pragma once
#include <memory>

// The selection as a window shows it: its ids (base/Selection.h) and the current records
// of its wine, stock line, owner, classification, supplier, tasting sheet,
// label and comment. A window that opens another keeps it, and puts it back
// when it comes back, whatever the other window chose or cleared.
class SelectionGardee {
public:
    SelectionGardee();  // the values now
    void Retablit() const;

private:
    struct Valeurs;
    std::shared_ptr<const Valeurs> m_valeurs;
};
