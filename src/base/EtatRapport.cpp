#include "base/EtatRapport.h"

#include <algorithm>

#include "platform/vb/Error.h"

QString gBaseLib;
int32_t gIndice = 0;

double gDateDebut = 0;
double gDateFin = 0;
QString gCritereCourant;
QString gTitPays, gTitTer, gTitCla, gTitCat, gTitApp, gTitCru, gTitMil, gTitCnt, gTitFou, gTitDat;
QString gNiveau1, gNiveau2, gNiveau3, gNiveau4, gNiveau5, gNiveau6, gNiveau7, gNiveau8, gNiveau9;
LignesEtat gLignesEtat;
Rec_Etat gLigneCourante;
bool gRafraichirEtat = false;
int32_t gResteARanger = 0;

void LignesEtat::ReDim(int32_t n)
{
    ReDimPreserve(0);
    ReDimPreserve(n);
}

void LignesEtat::ReDimPreserve(int32_t n)
{
    n = std::max(0, n);
    // The rows let go are emptied; their blocks stay for the rows to come.
    for (int32_t i = n; i < m_n; ++i)
        m_blocs[size_t(i / kBloc)][i % kBloc] = Rec_Etat();
    while (int64_t(m_blocs.size()) * kBloc < n)
        m_blocs.push_back(std::make_unique<Rec_Etat[]>(kBloc));
    m_n = n;
}

Rec_Etat& LignesEtat::operator()(int32_t i)
{
    return const_cast<Rec_Etat&>(static_cast<const LignesEtat&>(*this)(i));
}

const Rec_Etat& LignesEtat::operator()(int32_t i) const
{
    if (i < 1 || i > UBound())
        throw vb::Error(vb::ErrSubscript, QStringLiteral("Subscript out of range"),
                        QStringLiteral("gLignesEtat"));
    return m_blocs[size_t((i - 1) / kBloc)][(i - 1) % kBloc];
}
