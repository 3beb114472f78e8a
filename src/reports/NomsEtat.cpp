#include "reports/NomsEtat.h"

#include <numeric>
#include <string>

#include "platform/adodb/Collation.h"

namespace etat {

std::vector<int32_t> RangsTextes(const std::vector<QString>& textes)
{
    // Each text's sort key made once, then compared as units.
    std::vector<std::u32string> cles;
    cles.reserve(textes.size());
    for (const QString& t : textes)
        cles.push_back(adodb::jetSortKey(t));
    std::vector<int32_t> ordre(textes.size());
    std::iota(ordre.begin(), ordre.end(), 0);
    std::sort(ordre.begin(), ordre.end(),
              [&](int32_t a, int32_t b) { return cles[size_t(a)] < cles[size_t(b)]; });
    std::vector<int32_t> rangs(textes.size());
    int32_t r = 0;
    for (size_t k = 0; k < ordre.size(); ++k) {
        if (k > 0 && cles[size_t(ordre[k - 1])] != cles[size_t(ordre[k])])
            ++r;
        rangs[size_t(ordre[k])] = r;
    }
    return rangs;
}

}  // namespace etat
