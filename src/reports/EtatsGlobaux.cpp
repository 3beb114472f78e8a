/*
 * Holds the state the stock reports share, as plain globals with their starting values, and the
 * helpers that word report titles and totals. The helpers take no copy of that state:
 * gFiltreBoire, gRefDebut, gRefFin and gDeviseCli must be set before a title or total is built.
 */
#include "reports/EtatsGlobaux.h"

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/access/Devise.h"
#include "platform/vb/Vb.h"

int16_t gChoixEtat = 0;
int16_t gCodeImpr = 0;
int16_t gTriDate = 0;
bool gAffValeur = false;
bool gExportEnCours = false;
int32_t gTotalBout = 0;
double gTotalValeur = 0;
int32_t gNbSansPrix = 0;
int32_t gValeursHorsLimites = 0;
int16_t gTypeMvt = 7;
int32_t gRefDebut = 0;
int32_t gRefFin = 0;
QString gCriteres[9];
int16_t gNbCriteres = 0;
QString gTitEmpl, gTitPU, gTitVal, gTitQte, gTitMilCol;
int16_t gListeLibre = -1;
int16_t gSelCollerettes = 0;
double gDateDebutEtat = 0;
double gDateFinEtat = 0;
int16_t gTypeModif = -1;
bool gLignesDetail = false;
Rec_IdsVin gIdsVin;
int gDelaiRelayoutMs = 300;

bool EstModeCriteres(const QString& mode)
{
    return mode.size() == 1 && QStringLiteral("345ABC").contains(mode[0]);
}

QString MoisTexte(int32_t aaaamm)
{
    // 202403 gives "03/2024".
    const QString s = vb::Format(qint64(aaaamm), QStringLiteral("######"));
    return vb::Right(s, 2) + u'/' + vb::Left(s, 4);
}

QString MotsFiltre(const QString& section)
{
    // The filter is one digit, "1" to "8", and picks the key at digit minus one: "4" gives
    // cles[3], then adds gRefDebut. Another value, empty included, leaves here, which keeps the
    // index in range.
    const QString f = gFiltreBoire;
    if (f.size() != 1 || f[0] < u'1' || f[0] > u'8')
        return QString();
    static const char* const cles[8] = {"0214tit", "0216tit", "0224tit", "0220tit",
                                        "2194tit", "0332tit", "0334tit", "0222tit"};
    QString t = u' ' + Lire_Lang(section + QLatin1String(cles[f[0].unicode() - '1']));
    if (f == u"2")
        t += u' ' + MoisTexte(gRefFin);
    else if (f == u"4")
        t += u' ' + QString::number(gRefDebut);
    return t;
}

QString SuffixeDevise()
{
    const QString code = gDeviseCli.DevCod.str();
    if (code == u"EUR")
        return u' ' + TexteProgramme(9142);
    if (code == u"USD")
        return QStringLiteral(" $");
    if (code == u"GBP")
        return QStringLiteral(" £");
    return u' ' + code;
}
