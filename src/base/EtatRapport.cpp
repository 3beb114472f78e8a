/*
 * Holds the report state and the row store behind gLignesEtat. Rows are built once in fixed
 * blocks, emptied rather than destroyed when the list shrinks, and destroyed only by Vide. So m_n,
 * the rows in use, never exceeds m_faites, the rows built.
 */
#include "base/EtatRapport.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include <sys/mman.h>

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
    // Going through 0 empties each row in use; the second call then reuses the blocks.
    ReDimPreserve(0);
    ReDimPreserve(n);
}

void LignesEtat::ReDimPreserve(int32_t n)
{
    n = std::max(0, n);
    // The rows let go are emptied; their blocks stay for the rows to come.
    for (int32_t i = n; i < m_n; ++i)
        Ligne(i) = Rec_Etat();
    // The product is taken in 64 bits so that it cannot overflow. If a block cannot be had, m_n
    // and the existing rows are unchanged.
    while (int64_t(m_blocs.size()) * kBloc < n) {
        std::unique_ptr<Rec_Etat[], Libere> bloc(
            static_cast<Rec_Etat*>(std::aligned_alloc(kOctetsBloc, kOctetsBloc)));
        if (!bloc)
            throw std::bad_alloc();
        madvise(bloc.get(), kOctetsBloc, MADV_HUGEPAGE);  // where the system offers none, small pages serve
        m_blocs.push_back(std::move(bloc));
    }
    // Rows already built were emptied when let go, so only those past m_faites need constructing
    // in the raw memory.
    for (; m_faites < n; ++m_faites)
        new (&Ligne(m_faites)) Rec_Etat();
    m_n = n;
}

void LignesEtat::Vide() noexcept
{
    // Runs to m_faites, not m_n: emptied rows are still live objects, and freeing a block runs no
    // destructor.
    for (int32_t i = 0; i < m_faites; ++i)
        std::destroy_at(&Ligne(i));
    m_blocs.clear();
    m_n = m_faites = 0;
}

void LignesEtat::Libere::operator()(Rec_Etat* p) const
{
    std::free(p);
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
    return Ligne(i - 1);
}
