// Times the printouts of the long report lists on gen_cellar's files: the
// entries of the whole period and the stock report of the owner holding the
// most stock lines, printed to PDF from an offscreen report window as the
// print command prints them, beside the report's own SQL on raw SQLite and the
// workbook export of the same list in the same run:
//   impression_bench FILE... [--only stock|entries] [--runs N] [--pdf FOLDER]
// One line a report and a file: rows, pages, the printout's time and pages a
// second, the raw query's and the workbook's time and the ratios; then the
// growth from one file to the next (time against rows). --pdf keeps each
// printout in FOLDER (FILE-stock.pdf, FILE-entries.pdf), to compare them.
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Brut.h"
#include "Mesure.h"
#include "Programme.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/access/Entree.h"
#include "platform/print/PaintPrinter.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"
#include "reports/BteAvert.h"
#include "reports/EtatsGlobaux.h"
#include "reports/Export.h"
#include "reports/Fvadu5.h"
#include "reports/Requetes.h"

namespace {

constexpr const char* kUsage =
    "impression_bench FILE... [--only stock|entries] [--runs N] [--pdf FOLDER]   (FILEs made by gen_cellar)";

// The pages of a PDF file: its page objects.
int PagesPdf(const QString& chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray b = f.readAll();
    int n = 0;
    for (qsizetype i = b.indexOf("/Type /Page"); i >= 0; i = b.indexOf("/Type /Page", i + 1))
        n += i + 11 < b.size() && b[i + 11] != 's';
    return n;
}

struct Figure {
    QString fichier;
    int lignes = 0, pages = 0;
    double impression = 0, brut = 0, classeur = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (mesure::Cave(argc, argv, kUsage).isEmpty())
        return 2;
    QStringList fichiers;
    QString seule, garde;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--only") && i + 1 < argc)
            seule = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--pdf") && i + 1 < argc)
            garde = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (argv[i][0] == '-' || !QFile::exists(QString::fromLocal8Bit(argv[i]))) {
            std::fprintf(stderr, "usage: %s\n", kUsage);
            return 2;
        } else
            fichiers << QString::fromLocal8Bit(argv[i]);
    }
    if (!seule.isEmpty() && seule != u"stock" && seule != u"entries") {
        std::fprintf(stderr, "usage: %s\n", kUsage);
        return 2;
    }
    vb::setSeparators(u'.', u',');
    gFmtDate = QStringLiteral("E");
    std::vector<Figure> stock, entrees;
    try {
        for (const QString& fichier : fichiers) {
            QTemporaryDir dossier;
            const QString copie = dossier.filePath(QStringLiteral("cave.mdb"));
            QFile::copy(fichier, copie);
            QFile::setPermissions(copie, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            const int cli = int(mesure::ProprietairePrincipal(fichier));
            mesure::OuvreProgramme(dossier.path(), copie, cli);
            // The levels' titles name the printed columns: the language file of the sources.
            gFicLang = QDir(QStringLiteral(VADU_SOURCE_DATA)).filePath(QStringLiteral("English.lang"));
            const QString pdf = dossier.filePath(QStringLiteral("etat.pdf"));
            print::SetPrinter(std::make_unique<print::PdfPrinter>(pdf));
            print::CurrentPrinter().SetPaperSize(print::vbPRPSA4);
            for (const char* mode : {"0", "1"}) {
                const bool estStock = mode[0] == '0';
                if (!seule.isEmpty() && seule != (estStock ? u"stock" : u"entries"))
                    continue;
                gModeEtat = QString::fromLatin1(mode);
                gFiltreBoire = QStringLiteral("0");
                gTypeMvt = 7;
                if (!estStock) {
                    // Every entry, as the period window's first choice asks.
                    gDateDebut = vb::Date();
                    Entree_GetPeriod();
                    gDateDebut = std::floor(gDateDebut);
                    gDateFin = vb::Date();
                    gRefDebut = int32_t(gDateDebut);
                    gRefFin = int32_t(gDateFin);
                }
                Fvadu5 f;
                f.Load();
                Figure fig;
                fig.fichier = QFileInfo(fichier).fileName();
                fig.lignes = gNbLignesEtat;
                long long brutes = 0;
                const auto disposition = int16_t(std::max(0, gChoixEtat - 1));
                fig.brut =
                    mesure::brutMs(gCnx->Handle(), runs,
                                   estStock ? TexteEtat_Std(disposition) : TexteEnt_Std(disposition), brutes);
                QString erreur;
                const QString xlsx = dossier.filePath(QStringLiteral("etat.xlsx"));
                fig.classeur = mesure::bestMs(runs, [&] { ClasseurXlsx(f.ListView1, xlsx, erreur); });
                fig.impression = mesure::bestMs(runs, [&] {
                    QFile::remove(pdf);
                    BteAvert b(&f);
                    b.Load();
                    if (!b.ImprimerEtat())
                        std::fprintf(stderr, "the printout failed\n");
                    b.Unload();
                });
                fig.pages = PagesPdf(pdf);
                if (!garde.isEmpty()) {
                    const QString gardee = QDir(garde).filePath(
                        QStringLiteral("%1-%2.pdf")
                            .arg(QFileInfo(fichier).completeBaseName(),
                                 estStock ? QStringLiteral("stock") : QStringLiteral("entries")));
                    QFile::remove(gardee);
                    QFile::copy(pdf, gardee);
                }
                const QString quoi =
                    QStringLiteral("%1, %2 (%3 rows, %4 pages)")
                        .arg(fig.fichier, estStock ? QStringLiteral("stock") : QStringLiteral("entries"))
                        .arg(fig.lignes)
                        .arg(fig.pages);
                std::printf("%-52s print %9.2f ms (%6.1f pages/s)   raw %8.2f ms   workbook %8.2f ms   "
                            "ratios %6.2f %5.2f\n",
                            quoi.toUtf8().constData(), fig.impression, fig.pages * 1000.0 / fig.impression,
                            fig.brut, fig.classeur, fig.impression / fig.brut, fig.impression / fig.classeur);
                std::fflush(stdout);
                (estStock ? stock : entrees).push_back(fig);
                f.Unload();
            }
            print::SetPrinter(nullptr);
            DB_Close();
        }
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "error %ld: %s\n", long(e.number), e.description.toUtf8().constData());
        return 1;
    }
    // The growth from each file to the next: the rows' ratio and the printout's.
    for (const auto* liste : {&stock, &entrees})
        for (size_t i = 1; i < liste->size(); ++i) {
            const Figure &a = (*liste)[i - 1], &b = (*liste)[i];
            std::printf("growth %s -> %s: rows x%.2f, pages x%.2f, printout x%.2f, workbook x%.2f\n",
                        a.fichier.toUtf8().constData(), b.fichier.toUtf8().constData(),
                        double(b.lignes) / a.lignes, double(b.pages) / a.pages, b.impression / a.impression,
                        b.classeur / a.classeur);
        }
    return 0;
}
