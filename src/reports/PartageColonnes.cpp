/*
 * Widens and totals the columns in one pass, then takes any excess back in a second.
 */
#include "reports/PartageColonnes.h"

#include <algorithm>

std::vector<double> PartageColonnes(const std::vector<double>& largeurs, const std::vector<double>& besoins,
                                    double place)
{
    const size_t n = std::min(largeurs.size(), besoins.size());
    std::vector<double> w(n);
    double total = 0, reste = 0;
    for (size_t i = 0; i < n; ++i) {
        w[i] = std::max(largeurs[i], besoins[i]);
        total += w[i];
        reste += w[i] - besoins[i];
    }
    const double trop = total - place;
    if (trop <= 0)
        return w;
    if (trop > reste)
        return std::vector<double>(besoins.begin(), besoins.begin() + std::ptrdiff_t(n));
    // No division by zero, as 0 < trop <= reste here; widths 100 and 50, needs 40 and 50, place
    // 120: part is 0.5, giving 70 and 50.
    const double part = trop / reste;
    for (size_t i = 0; i < n; ++i)
        w[i] -= (w[i] - besoins[i]) * part;
    return w;
}
