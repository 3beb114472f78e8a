/*
 * Finds which menu element a letter key stands for, given the open group and the interface
 * language. The language picks a column, the group picks a table, and the first row whose letters
 * contain the key gives the target's name. Everything is constant data, so calls share no state.
 */
#include "ui/main/Raccourcis.h"

#include <span>

namespace {

// Target, then its letters in French, Spanish and English ("" none).
struct Raccourci {
    // Name of the target as returned to the caller; several tables may give the same target
    // different letters.
    const char* cible;
    const char* fr;
    const char* es;
    const char* en;
};

// Used for group 0. It mixes the seven headers with a few frequent commands, so its letters must
// be unique across both.
const Raccourci kPrincipal[] = {
    {"MnuI1", "F", "A", "F"}, {"MnuI2", "S", "D", "D"}, {"MnuI3", "E", "I", "R"}, {"MnuI4", "C", "V", "B"},
    {"MnuI5", "M", "M", "M"}, {"MnuI6", "P", "P", "P"}, {"MnuI7", "A", "Y", "H"}, {"MSEnt", "R", "E", "N"},
    {"MSSor", "I", "S", "E"}, {"MEStd", "T", "N", "T"}, {"MESp", "U", "F", "C"},  {"MEaCo", "O", "C", "K"},
    {"MECo", "N", "Z", "S"},  {"MFOuv", "V", "B", "O"}, {"MFQuit", "Q", "R", "X"},
};

// A cell may hold several letters: in English both A and F lead to "MnuI1".
const Raccourci kGroupe1[] = {
    {"MnuI1", "F", "F", "AF"}, {"MFCpte", "C", "D", "W"}, {"MFNou", "N", "N", "N"},
    {"MFOuv", "O", "A", "O"},  {"MFDec", "D", "I", "P"},  {"MFEtiq", "E", "E", "L"},
    {"MFNRg", "R", "M", "T"},  {"MFSauv", "S", "G", "S"}, {"MFQuit", "Q", "R", "E"},
    {"MFImpExp", "I", "P", "I"}, {"MFOuvSrv", "V", "V", "V"}, {"MFCopSrv", "P", "C", "C"},
    {"MFCopFic", "H", "H", "Y"},
};
const Raccourci kGroupe2[] = {
    {"MnuI2", "S", "D", "D"},   {"MSEnt", "E", "E", "W"}, {"MSSor", "O", "S", "X"},
    {"MSSup", "P", "P", "T"},   {"MTypMet", "T", "C", "C"}, {"MMets", "M", "T", "S"},
    {"MAccVM", "A", "A", "A"},  {"MFDeg", "F", "H", "E"},
};
const Raccourci kGroupe3[] = {
    {"MnuI3", "E", "I", "R"}, {"MEStd", "T", "T", "T"}, {"MESp", "P", "P", "P"},  {"MEaCo", "A", "A", "D"},
    {"MEsz", "Z", "C", "Z"},  {"MEvar", "V", "V", "W"}, {"LMESt", "D", "E", "N"}, {"LMESp", "N", "N", "E"},
    {"LMSSt", "S", "S", "X"}, {"LMSSp", "O", "D", "I"},
};
const Raccourci kGroupe4[] = {
    {"MnuI4", "C", "V", "B"}, {"MECo", "V", "N", "W"}, {"MECCa", "A", "B", "C"}, {"MECFo", "F", "P", "S"},
    {"MECHi", "H", "H", "H"}, {"MCAMV", "", "A", "A"}, {"MCDeg", "D", "C", "T"},
};
const Raccourci kGroupe5[] = {
    {"MnuI5", "M", "N", "M"},   {"MMUID", "G", "G", "G"}, {"MMUser", "U", "R", "C"}, {"MMChUser", "H", "A", "H"},
    {"MMLib", "O", "M", "O"},  {"MMSElm", "S", "S", "D"}, {"MMDep", "P", "P", "V"}, {"MFDev", "D", "D", "U"},
    {"MMCompDB", "C", "C", "P"}, {"MMMaJ", "J", "U", "T"},
};
const Raccourci kGroupe6[] = {
    {"MnuI6", "P", "P", "P"}, {"MFPLng", "L", "I", "L"}, {"MFCIm", "C", "C", "S"},
    {"MFRIm", "R", "A", "A"}, {"MFPOpt", "O", "O", "O"},
};
const Raccourci kGroupe7[] = {
    {"MnuI7", "A", "Y", "H"},    {"MAHlp", "I", "I", "I"}, {"MAhl", "H", "H", "O"},
    {"MAdwnl", "T", "B", "D"},   {"MPageWeb", "P", "P", "P"}, {"MAApr", "O", "A", "A"},
};

// The position is the group number, so the order must not change. The same key depends on it: in
// French, V gives "MFOuv" in table 0 but "MECo" in table 4.
const std::span<const Raccourci> kTables[] = {kPrincipal, kGroupe1, kGroupe2, kGroupe3,
                                               kGroupe4,   kGroupe5, kGroupe6, kGroupe7};

}  // namespace

QString CibleRaccourci(int groupe, const QString& langue, int touche)
{
    // Lower-case codes are refused too, since the tables hold capitals.
    if (touche < 'A' || touche > 'Z')
        return {};
    // A pointer to member lets one loop serve all three languages.
    const char* Raccourci::*colonne = nullptr;
    if (langue == QLatin1String("French"))
        colonne = &Raccourci::fr;
    else if (langue == QLatin1String("Spanish"))
        colonne = &Raccourci::es;
    else if (langue == QLatin1String("English"))
        colonne = &Raccourci::en;
    else
        return {};
    // Must precede the indexing below, as the span array has no bounds check.
    if (groupe < 0 || groupe > 7)
        return {};
    // An empty cell ends the inner loop at once, and a letter repeated in a column would go to the
    // earlier row.
    for (const Raccourci& r : kTables[groupe])
        for (const char* l = r.*colonne; *l; ++l)
            if (*l == touche)
                return QLatin1String(r.cible);
    return {};
}
