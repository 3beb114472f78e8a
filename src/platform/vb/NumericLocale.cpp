/*
 * Gives the calling thread a copy of its locale with "C" numbers, and puts the previous one back
 * on destruction.
 */
#include "platform/vb/NumericLocale.h"

#include <clocale>
#include <locale.h>

namespace vb {

CNumericLocale::CNumericLocale()
{
    const locale_t courant = uselocale(locale_t(nullptr));
    const locale_t copie = duplocale(courant);
    if (copie == locale_t(nullptr))
        return;
    const locale_t c = newlocale(LC_NUMERIC_MASK, "C", copie);
    if (c == locale_t(nullptr)) {
        freelocale(copie);
        return;
    }
    m_locale = c;
    m_previous = uselocale(c);
}

CNumericLocale::~CNumericLocale()
{
    if (!m_locale)
        return;
    // Switched back first, since a locale still in use must not be freed.
    uselocale(static_cast<locale_t>(m_previous));
    freelocale(static_cast<locale_t>(m_locale));
}

}  // namespace vb
