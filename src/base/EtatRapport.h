#pragma once
// Report state shared by the report window, the report printing and the
// report subtitle.
#include <QtCore/QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// One row of a report: texts held at most at their widths (readers trim),
// the movement date, its day and month texts, and the row's ids.
struct Rec_Etat {
    QString CatLib;  // 32
    QString AppLib;  // 32
    QString TitLib;  // 32
    QString ArtLib;  // 16
    QString CruLib;  // 32
    QString ClaLib;  // 32
    QString PayLib;  // 32
    QString TerLib;  // 32
    QString MilLib;  // 4
    QString CntLib;  // 32
    QString FouNom;  // 32
    QString Empl;    // 64
    QString QtéCnt;  // 8
    QString PrixUn;  // the price in the regional number format, as shown
    double Prix = 0;  // the same price as a number: what sums and merges read
    double Date = 0;
    QString Dat1;  // 8, "yyyymmdd"
    QString Dat2;  // 6, "yyyymm"
    int32_t Sol_Id = 0;
    int32_t Fou_Id = 0;
    int32_t Mvt_Id = 0;

    bool operator==(const Rec_Etat&) const = default;
};

// Rows of the current report, numbered from 1.
class LignesEtat {
public:
    LignesEtat() = default;
    // The rows go with their blocks: the one moved from is left empty.
    LignesEtat(LignesEtat&& autre) noexcept
        : m_blocs(std::move(autre.m_blocs)), m_n(std::exchange(autre.m_n, 0)),
          m_faites(std::exchange(autre.m_faites, 0))
    {
        autre.m_blocs.clear();
    }
    LignesEtat& operator=(LignesEtat&& autre) noexcept
    {
        if (this != &autre) {
            Vide();
            m_blocs = std::move(autre.m_blocs);
            m_n = std::exchange(autre.m_n, 0);
            m_faites = std::exchange(autre.m_faites, 0);
            autre.m_blocs.clear();
        }
        return *this;
    }
    ~LignesEtat() { Vide(); }
    // Rows 1 to n, empty.
    void ReDim(int32_t n);
    // Rows 1 to n, keeping those that stay.
    void ReDimPreserve(int32_t n);
    int32_t UBound() const { return m_n; }
    // Raises the subscript error outside 1 to UBound.
    Rec_Etat& operator()(int32_t i);
    const Rec_Etat& operator()(int32_t i) const;

private:
    // The rows in blocks that stay where they are: a row added one at a time
    // moves no other, and the memory of rows let go serves the next ones. A
    // block is one large page where the system has them (a long list takes
    // its memory in a few steps, not page by page); its rows are made as the
    // list reaches them.
    static constexpr size_t kOctetsBloc = size_t(2) << 20;
    static constexpr int32_t kBloc = int32_t(kOctetsBloc / sizeof(Rec_Etat));
    struct Libere {
        void operator()(Rec_Etat* p) const;
    };
    Rec_Etat& Ligne(int32_t i) const { return m_blocs[size_t(i / kBloc)][i % kBloc]; }
    // Every row made destroyed, the blocks given back.
    void Vide() noexcept;
    std::vector<std::unique_ptr<Rec_Etat[], Libere>> m_blocs;
    int32_t m_n = 0;
    int32_t m_faites = 0;  // rows made, the first m_n of them in use
};

extern QString gBaseLib;  // file name of the open database, as captions show it
extern int32_t gIndice;   // the program-wide loop index

extern double gDateDebut;        // first day of the movement period; 0 when it has no start
extern double gDateFin;          // last day of the movement period
extern QString gCritereCourant;  // grouping level being processed: one of the column titles
// Column titles of the reports.
extern QString gTitPays, gTitTer, gTitCla, gTitCat, gTitApp, gTitCru, gTitMil, gTitCnt, gTitFou, gTitDat;
// Grouping levels: column titles in sort order, empty beyond the layout's levels.
extern QString gNiveau1, gNiveau2, gNiveau3, gNiveau4, gNiveau5, gNiveau6, gNiveau7, gNiveau8, gNiveau9;
extern LignesEtat gLignesEtat;
extern Rec_Etat gLigneCourante;  // working row of the list fill, the export and the printing
// A window opened from the report window saved a change: the report runs again.
extern bool gRafraichirEtat;
// Bottles of the stock line not yet in a rack, handed to the placing windows.
extern int32_t gResteARanger;
