/*
 * Describes a menu as constant tables: the commands, then for each group its rows, separators and
 * summary. The lookup functions scan or index these tables and hand out pointers or views into
 * them, so nothing is copied and results stay valid while the program runs. Group and item numbers
 * tie the tables together, which means that adding a command touches its row list and its group's
 * count as well. A command row gives either a window name or a member function of Fvadu1, never
 * both.
 */
#include "ui/main/TableCommandes.h"

#include "ui/main/Fvadu1.h"

namespace {

// name, group, item, caption key, report mode, before, main window, window
// opened, modal, own command, help after, enabling after, shown after, help
// while hovered, hover while a group toggles, help even when disabled.
const Commande kCommandes[] = {
    {"MFCpte", 1, 0, "Fvadu10382mnu", 0, 0, Place::GardeCache, "FvaduG", false, nullptr, 0, false, nullptr, 1002, false, false},
    {"MFNou", 1, 1, "Fvadu10002mnu", 0, 0, Place::Reste, "MFNou", false, nullptr, 0, false, nullptr, 1210, false, false},
    {"MFOuv", 1, 2, "Fvadu10004mnu", 0, 0, Place::Reste, "MFOuv", false, nullptr, 0, false, nullptr, 1220, false, false},
    {"MFDec", 1, 3, "Fvadu10006mnu", 0, 0, Place::Reste, nullptr, false, &Fvadu1::MFDec_Click, 0, false, nullptr, 1230, false, false},
    {"MFEtiq", 1, 4, "Fvadu10498mnu", 0, SolIdSel0, Place::GardeCache, "FvaduH", false, nullptr, 0, false, nullptr, 1002, false, false},
    {"MFNRg", 1, 5, "Fvadu11216mnu", 0, 0, Place::Reste, nullptr, false, &Fvadu1::MFNRg_Click, 0, false, nullptr, 1002, false, false},
    {"MFSauv", 1, 6, "Fvadu10008mnu", 0, 0, Place::Reste, "MFSauv", false, nullptr, 0, false, nullptr, 1002, false, false},
    {"MFQuit", 1, 7, "Fvadu10014mnu", 0, 0, Place::Reste, nullptr, false, &Fvadu1::MFQuit_Click, 0, false, nullptr, 1002, false, false},
    {"MFImpExp", 1, 8, "Fvadu11998mnu", 0, SolIdSel0, Place::GardeCache, "ImpExp", true, nullptr, 0, false, nullptr, 1002, false, false},
    {"MFOuvSrv", 1, 9, "FvaduSrv0001mnu", 0, 0, Place::Reste, "MFOuvSrv", false, nullptr, 0, false, nullptr, 1221, false, false},
    {"MFCopSrv", 1, 10, "FvaduCop0001mnu", 0, 0, Place::Reste, "MFCopSrv", false, nullptr, 0, false, nullptr, 1221, false, false},
    {"MFCopFic", 1, 11, "FvaduCop0002mnu", 0, 0, Place::Reste, "MFCopFic", false, nullptr, 0, false, nullptr, 1221, false, false},
    {"MSEnt", 2, 0, "Fvadu10038mnu", 0, SolIdSel0, Place::GardeCache, "Fvadu2", false, nullptr, 0, false, nullptr, 0, true, false},
    {"MSSor", 2, 1, "Fvadu10040mnu", 0, SolIdSel0, Place::GardeCache, "Fvadu9", false, nullptr, 0, false, nullptr, 0, true, false},
    {"MSSup", 2, 2, "Fvadu10246mnu", 0, 0, Place::GardeCache, "Fvadu31", false, nullptr, 0, false, nullptr, 0, true, false},
    {"MTypMet", 2, 3, "Fvadu11290mnu", 0, SolIdSel0, Place::Garde, "FAMV01", true, nullptr, 0, false, nullptr, 0, true, false},
    {"MMets", 2, 4, "Fvadu11292mnu", 0, SolIdSel0, Place::Garde, "FAMV02", true, nullptr, 1005, true, nullptr, 1005, false, false},
    {"MAccVM", 2, 5, "Fvadu11294mnu", 0, SolIdSel0, Place::GardeCache, "FAMV04", true, nullptr, 0, false, nullptr, 1005, false, false},
    {"MFDeg", 2, 6, "Fvadu11932mnu", 0, SolIdSel0, Place::GardeCache, "Fvadu21", true, nullptr, 0, false, nullptr, 1005, false, false},
    {"MEStd", 3, 0, "Fvadu10018mnu", '0', PrixUnitaire, Place::GardeCache, "Fvadu5", false, nullptr, 0, false, nullptr, 1003, false, false},
    {"MESp", 3, 1, "Fvadu10020mnu", '5', EffaceSelection, Place::GardeCache, "Fvadu6", false, nullptr, 0, false, nullptr, 1003, false, false},
    {"MEaCo", 3, 2, "Fvadu10248mnu", '0', 0, Place::GardeCache, "FvaduA", false, nullptr, 0, false, nullptr, 1003, false, false},
    {"MEsz", 3, 3, "Fvadu10025mnu", '6', 0, Place::GardeCache, "Fvadu5", false, nullptr, 0, false, nullptr, 1003, false, false},
    {"MEvar", 3, 4, "Fvadu11322mnu", '7', 0, Place::GardeCache, "Fvadu5", false, nullptr, 0, false, nullptr, 1003, false, false},
    {"MEPU0", 3, 5, "Fvadu10638mnu", '8', 0, Place::GardeCache, "Fvadu5", false, nullptr, 0, false, nullptr, 1003, false, false},
    {"MEVaS", 3, 6, "Fvadu11970mnu", '9', 0, Place::GardeCache, "Fvadu5", false, nullptr, 0, false, nullptr, 1003, false, false},
    {"LMESt", 3, 7, "Fvadu10028mnu", '1', 0, Place::GardeCache, "Fvadu8", false, nullptr, 0, false, nullptr, 1003, false, false},
    {"LMESp", 3, 8, "Fvadu10030mnu", '3', 0, Place::GardeCache, "Fvadu8", false, nullptr, 0, false, nullptr, 1003, false, false},
    {"LMSSt", 3, 9, "Fvadu10032mnu", '2', 0, Place::GardeCache, "Fvadu8", false, nullptr, 0, false, nullptr, 1003, false, false},
    {"LMSSp", 3, 10, "Fvadu10034mnu", '4', 0, Place::Cache, "Fvadu8", false, nullptr, 0, false, nullptr, 1003, false, false},
    {"LInv", 3, 11, "Fvadu11528mnu", 0, 0, Place::Reste, "FInvt01", true, nullptr, 1003, false, nullptr, 1003, false, true},
    {"MECo", 4, 0, "Fvadu10770mnu", '0', SolIdSel0, Place::GardeCache, "Fvadu4", false, nullptr, 0, false, nullptr, 1008, false, false},
    {"MECCa", 4, 1, "Fvadu11214mnu", 0, 0, Place::GardeCache, "FvaduW1", false, nullptr, 0, false, nullptr, 1008, false, false},
    {"MECFo", 4, 2, "Fvadu10754mnu", '0', SolIdSel0, Place::GardeCache, "FvaduO", false, nullptr, 0, false, nullptr, 1008, false, false},
    {"MECHi", 4, 3, "Fvadu10854mnu", 0, 0, Place::GardeCache, "Fvadu40", false, nullptr, 0, false, nullptr, 1008, false, false},
    {"MCAMV", 4, 4, "Fvadu11590mnu", 0, 0, Place::Cache, "FAMV06", true, nullptr, 0, false, nullptr, 1008, false, false},
    {"MCDeg", 4, 5, "Fvadu11950mnu", 0, 0, Place::Cache, "Fvadu42", true, nullptr, 0, false, nullptr, 1008, false, false},
    {"MMUID", 5, 0, "Fvadu11104mnu", 0, 0, Place::Reste, "MMUID", false, nullptr, 0, false, nullptr, 1006, false, false},
    {"MMUser", 5, 1, "Fvadu11108mnu", 0, 0, Place::Reste, "MMUser", false, nullptr, 0, false, nullptr, 1006, false, false},
    {"MMChUser", 5, 2, "Fvadu11106mnu", 0, 0, Place::Reste, "MMChUser", false, nullptr, 0, false, nullptr, 1006, false, false},
    {"MMLib", 5, 3, "Fvadu10044mnu", 0, ModeLibM, Place::GardeCache, "Fvadu3", false, nullptr, 0, false, "Etiquette3 NLib", 1006, false, false},
    {"MMSElm", 5, 4, "Fvadu10046mnu", 0, 0, Place::GardeCache, "Fvadu32", false, nullptr, 0, false, nullptr, 1006, false, false},
    {"MMDep", 5, 5, "Fvadu10534mnu", '7', 0, Place::GardeCache, "FvaduF", true, nullptr, 0, true, nullptr, 1006, false, false},
    {"MFDev", 5, 6, "Fvadu10620mnu", 0, 0, Place::GardeCache, "FvaduJ", false, nullptr, 0, false, nullptr, 1006, false, false},
    {"MMCompDB", 5, 7, "Fvadu10682mnu", 0, 0, Place::Reste, "MMCompDB", false, nullptr, 0, false, nullptr, 1006, false, false},
    {"MMMaJ", 5, 8, "Fvadu11184mnu", 0, 0, Place::GardeCache, "FvaduQ", false, nullptr, 0, false, nullptr, 1006, false, false},
    {"MFPLng", 6, 0, "Fvadu11626mnu", 0, 0, Place::Reste, nullptr, false, &Fvadu1::Langue_Click, 0, false, nullptr, 1012, false, false},
    {"MFCIm", 6, 1, "Fvadu10012mnu", 0, 0, Place::Reste, nullptr, false, &Fvadu1::MFCIm_Click, 0, false, nullptr, 1012, false, false},
    {"MFRIm", 6, 2, "Fvadu10452mnu", 0, 0, Place::GardeCache, "FvaduD", false, nullptr, 0, false, nullptr, 1012, false, false},
    {"MFPOpt", 6, 3, "Fvadu10824mnu", 0, 0, Place::Reste, nullptr, false, &Fvadu1::MFPOpt_Click, 0, false, nullptr, 1012, false, false},
    {"MAHlp", 7, 0, "Fvadu10051mnu", 0, 0, Place::Reste, "MAHlp", false, nullptr, 0, false, nullptr, 1007, false, false},
    {"MAhl", 7, 1, "Fvadu10053mnu", 0, 0, Place::Cache, "BteHotLin", true, nullptr, 0, false, nullptr, 1007, false, false},
    {"MAdwnl", 7, 2, "Fvadu11218mnu", 0, 0, Place::Cache, "FvaduS", true, nullptr, 0, false, nullptr, 1007, false, false},
    {"MPageWeb", 7, 3, "Fvadu10712mnu", 0, 0, Place::GardeCache, "FvaduI", false, nullptr, 0, false, nullptr, 0, true, false},
    {"MAApr", 7, 4, "Fvadu10048mnu", 0, 0, Place::GardeCache, "BteAprop", false, nullptr, 0, false, nullptr, 1007, false, false},
};

// Rows stand in display order, which differs here from the item numbers: items 9 and 8 come before
// 3, and item 7 closes the list. The first value must be an item number of the group's commands,
// the second is the row's offset, rising down the list. Offsets are written out, so inserting a
// row means shifting the following ones by hand.
const Rangee kRangees1[] = {{0, 0, false, 0},   {1, 24, false, 0},  {2, 48, false, 0},  {9, 72, false, 0},
                            {8, 96, true, 0},   {3, 120, false, 0}, {4, 144, false, 0}, {5, 168, true, 0},
                            {6, 190, true, 0},  {10, 212, true, 0}, {11, 234, true, 0}, {7, 256, true, 0}};
// The step is 24 except around items 1 to 3, where it is 26: from 24 to 50 and from 50 to 76. That
// leaves room for the separators at 47 and 74.
const Rangee kRangees2[] = {{0, 0, false, 0},  {1, 24, false, 0},  {2, 50, false, 0}, {3, 76, false, 0},
                            {4, 100, false, 0}, {5, 124, false, 0}, {6, 148, false, 0}};
// The steps are uneven here, from 18 to 27, so an offset cannot be computed from the item number.
// The last row is the one entry in all these tables with a final value other than 0; its 246 + 7
// gives 253, the position of this group's second separator.
const Rangee kRangees3[] = {{0, 0, true, 0},    {1, 22, true, 0},   {2, 44, true, 0},  {3, 66, true, 0},
                            {4, 88, true, 0},   {5, 112, true, 0},  {6, 137, true, 0}, {7, 159, true, 0},
                            {8, 181, true, 0},  {9, 201, true, 0},  {10, 228, true, 0}, {11, 246, true, 7}};
// Even spacing: item n is at 24 x n, so item 5 is at 120. This group has no separators.
const Rangee kRangees4[] = {{0, 0, false, 0},  {1, 24, false, 0}, {2, 48, false, 0},
                            {3, 72, false, 0}, {4, 96, false, 0}, {5, 120, false, 0}};
// Also at 24 x n, up to item 8 at 192. The group's separators, 72 and 168, coincide with the
// offsets of items 3 and 7.
const Rangee kRangees5[] = {{0, 0, false, 0},   {1, 24, false, 0},  {2, 48, false, 0},
                            {3, 72, false, 0},  {4, 96, false, 0},  {5, 120, false, 0},
                            {6, 144, false, 0}, {7, 168, false, 0}, {8, 192, false, 0}};
// Four rows at a step of 24, without separators.
const Rangee kRangees6[] = {{0, 0, false, 0}, {1, 24, false, 0}, {2, 48, false, 0}, {3, 72, false, 0}};
// Five rows at the same step, the last at 96, and again no separators.
const Rangee kRangees7[] = {{0, 0, false, 0},  {1, 24, false, 0}, {2, 48, false, 0},
                            {3, 72, false, 0}, {4, 96, false, 0}};

// These go with the offsets of the first row list: 24, 190 and 256 equal the offsets of items 1, 6
// and 7, while 95 and 119 are one less than those of items 8 and 3. Moving a row means moving its
// separator too.
const int16_t kSeparateurs1[] = {24, 95, 119, 190, 256};
// Both fall between rows: 47 before item 2 at 50, and 74 before item 3 at 76.
const int16_t kSeparateurs2[] = {47, 74};
// The first is one less than the offset of item 7, which is 159.
const int16_t kSeparateurs3[] = {158, 253};
const int16_t kSeparateurs5[] = {72, 168};

}  // namespace

// Indexed by group number. The first value equals the number of the group's commands and of its
// rows (12 for group 1, 7 for group 2). The second exceeds the last row's offset by 24 to 36: in
// group 4 the last row is at 120 and the value is 144. Entry 0 stands for no group: it has no
// items and its two text keys are null, so a reader must test them before use.
const Groupe kGroupes[8] = {
    {0, 0, 1001, nullptr, nullptr},
    {12, 283, 1002, "Fvadu10000mnu", "Fvadu10010tip"},
    {7, 176, 1005, "Fvadu10036mnu", "Fvadu10026tip"},
    {12, 282, 1003, "Fvadu10016mnu", "Fvadu10536tip"},
    {6, 144, 1008, "Fvadu10024mnu", "Fvadu10654tip"},
    {9, 219, 1006, "Fvadu10042mnu", "Fvadu10664tip"},
    {4, 102, 1012, "Fvadu10430mnu", "Fvadu10670tip"},
    {5, 123, 1007, "Fvadu10050mnu", "Fvadu10690tip"},
};

// A view of the whole table, ordered by group and then by item. The caller owns nothing and cannot
// change the rows.
std::span<const Commande> Commandes()
{
    return kCommandes;
}

// Finds a command by its exact name, case included, and returns a pointer into the table that must
// not be deleted. Header names such as "MnuI1", which CibleRaccourci can return, are not commands
// and give null, so a caller passing on a shortcut's target has to deal with headers separately.
const Commande* Commande_ParNom(const QString& nom)
{
    // The first match wins, so a name should stay unique in the table. The scan is linear, which
    // is cheap for a few dozen rows.
    for (const Commande& c : kCommandes)
        if (nom == QLatin1String(c.nom))
            return &c;
    return nullptr;
}

// Takes the item number, not the position on screen. In group 1 the fourth row shows item 9, so
// (1, 9) gives "MFOuvSrv", while (1, 3) gives "MFDec", shown sixth. A caller starting from a row
// must first read the item number stored in it.
const Commande* Commande_ParItem(int groupe, int item)
{
    // Both numbers have to match, since items restart at 0 in each group.
    for (const Commande& c : kCommandes)
        if (c.groupe == groupe && c.item == item)
            return &c;
    // Reached for a group or an item that does not exist, such as (6, 4) where the items end at 3;
    // the caller must test for null.
    return nullptr;
}

std::span<const Rangee> Rangees(int groupe)
{
    // The empty span at index 0 lets group numbers serve directly as indices. The array is built
    // on the first call, and its spans refer to the constant tables above.
    static const std::span<const Rangee> rangees[] = {{},        kRangees1, kRangees2, kRangees3,
                                                       kRangees4, kRangees5, kRangees6, kRangees7};
    // The range is tested before indexing. Group 0, a negative number or 8 gives an empty span,
    // over which a loop simply does nothing.
    return groupe >= 1 && groupe <= 7 ? rangees[groupe] : std::span<const Rangee>();
}

std::span<const int16_t> Separateurs(int groupe)
{
    // Groups 4, 6 and 7 are empty on purpose of the layout: their places must stay so that group 5
    // keeps index 5.
    static const std::span<const int16_t> separateurs[] = {{}, kSeparateurs1, kSeparateurs2, kSeparateurs3,
                                                           {}, kSeparateurs5, {},            {}};
    // Same range test as for the rows. An empty result can mean a group without separators as well
    // as a number out of range, so it cannot be used to check a group number.
    return groupe >= 1 && groupe <= 7 ? separateurs[groupe] : std::span<const int16_t>();
}
