#include "reports/NomsEtat.h"

#include <numeric>

#include "platform/adodb/Collation.h"

namespace etat {

std::vector<int32_t> RangsTextes(const std::vector<QString>& textes)
{
    // The order ignores trailing blanks: cut once, not at each comparison.
    std::vector<QStringView> vues;
    vues.reserve(textes.size());
    for (const QString& t : textes) {
        qsizetype n = t.size();
        while (n > 0 && t[n - 1] == u' ')
            --n;
        vues.emplace_back(t.constData(), n);
    }
    std::vector<size_t> ordre(textes.size());
    std::iota(ordre.begin(), ordre.end(), size_t(0));
    std::sort(ordre.begin(), ordre.end(),
              [&](size_t a, size_t b) { return adodb::jetCompare(vues[a], vues[b]) < 0; });
    std::vector<int32_t> rangs(textes.size());
    int32_t r = 0;
    for (size_t k = 0; k < ordre.size(); ++k) {
        if (k > 0 && adodb::jetCompare(vues[ordre[k - 1]], vues[ordre[k]]) != 0)
            ++r;
        rangs[ordre[k]] = r;
    }
    return rangs;
}

}  // namespace etat
