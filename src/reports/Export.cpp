/*
 * Writes the report on screen to a file the user names, in the form gFmtExp chooses. ExporterListe
 * leads: it settles the extension, asks until a name is fit, then calls the writer of that form.
 * Text and XML start from what the report window gives and reach the disk through Ecrit, which
 * tells its own failures. The workbook reads the list widget directly, is built in a temporary
 * file and hands its reason back for Echec to show.
 */
#include "reports/Export.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeWidget>
#include <cerrno>
#include <limits>
#include <memory>
#include <xlsxwriter.h>

#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Nombres.h"
#include "base/Saisie.h"
#include "db/Sauvegarde.h"
#include "db/access/Setting.h"
#include "platform/ui/Avancement.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Shell.h"
#include "platform/vb/NumericLocale.h"
#include "platform/vb/SafeFile.h"
#include "platform/vb/Vb.h"
#include "reports/ClasseurNombres.h"
#include "reports/EtatsGlobaux.h"
#include "reports/ExportLignes.h"
#include "reports/Fvadu5.h"

// An amount a report shows, as its cells wrote it: any size, any decimals.
constexpr FormeNombre kFormeMontant{0, std::numeric_limits<double>::max(), -1, false, false, false};

namespace {

// A character XML 1.0 allows in a document.
bool PermisXml(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// A text into an XML document in ISO-8859-1: markup characters as entities
// (the quote too, in an attribute), characters beyond ISO-8859-1 as character
// references, those XML forbids (control characters, lone surrogates) left out.
void AjouteXml(QByteArray& x, QStringView t, bool attribut = false)
{
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = t[i].unicode();
        // A high surrogate and the low one after it make one code point, and i steps over the
        // second: D83C DF77 becomes 1F377, written as the reference 127863. A half left alone
        // keeps its value between D800 and DFFF, which PermisXml refuses.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(t[i + 1].unicode()))
            c = QChar::surrogateToUcs4(char16_t(c), t[++i].unicode());
        if (!PermisXml(c))
            continue;
        // Each character is looked at once, so the ampersand of an entity just added is not
        // escaped again. Up to 255 the code point is also the ISO-8859-1 byte: é (233) leaves as
        // one byte, the euro sign (8364) as a reference.
        if (c == '&')
            x += "&amp;";
        else if (c == '<')
            x += "&lt;";
        else if (c == '"' && attribut)
            x += "&quot;";
        else if (c < 256)
            x += char(c);
        else
            x += "&#" + QByteArray::number(uint(c)) + ';';
    }
}

QByteArray Xml(const QString& t)
{
    QByteArray x;
    x.reserve(t.size());
    AjouteXml(x, t);
    return x;
}

// Title and field elements of a column by its title.
bool Elements(const QString& titre, QByteArray& tit, QByteArray& lig)
{
    // The titles are compared with what the globals hold now, so the records must have been made
    // under the same titles. The first match wins. gTitQte gives TitQte and LigQte; gTitPU and
    // gTitVal share one pair. With no match, tit and lig stay untouched and the caller picks
    // names.
    const std::pair<const QString*, const char*> elements[] = {
        {&gTitDat, "Dat"}, {&gTitCat, "Cat"}, {&gTitApp, "App"},  {&gTitCru, "Cru"},  {&gTitCnt, "Cnt"},
        {&gTitQte, "Qte"}, {&gTitMilCol, "Mil"}, {&gTitPU, "PUA"}, {&gTitVal, "PUA"}, {&gTitTer, "Ter"},
        {&gTitCla, "Cla"}, {&gTitEmpl, "Rng"}, {&gTitFou, "Fou"},  {&gTitPays, "Pays"},
    };
    for (const auto& [t, e] : elements)
        if (titre == *t) {
            tit = QByteArray("Tit") + e;
            lig = QByteArray("Lig") + e;
            return true;
        }
    return false;
}

// Writes the whole file or nothing (the target as it was); a failure is told
// with the file's name and its reason.
bool Ecrit(const QString& chemin, const QByteArray& octets)
{
    try {
        vb::WriteWholeFile(chemin, octets);
        return true;
    } catch (const vb::Error& e) {
        AffEchecEcriture(chemin, e.number);
        return false;
    }
}

void Echec(const QString& chemin, const QString& erreur)
{
    AffMessage(Lire_Lang(QStringLiteral("Fvadu52316mes"),
                         {{QStringLiteral("|1"), chemin}, {QStringLiteral("|2"), erreur}}),
               ui::vbExclamation);
}

// A cell written as the session writes numbers (its marks, thousands by
// three): its value. Another text stays a text: a place "1.2" is no 12 where
// points group thousands.
bool Nombre(const QString& texte, double& v)
{
    // Kept from one call to the next, as a workbook asks cell by cell: the pattern is built again
    // only when a mark of the session has changed.
    static QChar decimale, milliers;
    static QRegularExpression forme;
    if (decimale != vb::decimalSeparator() || milliers != vb::groupSeparator()) {
        decimale = vb::decimalSeparator();
        milliers = vb::groupSeparator();
        // Groups of exactly three digits after a first of one to three, or digits without marks,
        // then perhaps decimals. With a comma for thousands, "1,234.50" passes and "1,23" does
        // not. The marks are escaped because a bare point would match any character.
        forme.setPattern(QStringLiteral("^-?(\\d{1,3}(%1\\d{3})+|\\d+)(%2\\d+)?$")
                             .arg(QRegularExpression::escape(QString(milliers)),
                                  QRegularExpression::escape(QString(decimale))));
    }
    QString t = texte.trimmed();
    if (!forme.match(t).hasMatch())
        return false;
    t.remove(milliers);
    t.replace(decimale, u'.');
    bool ok = false;
    v = t.toDouble(&ok);
    return ok;
}

}  // namespace

QByteArray TexteXml(Fvadu5& f, const QString& nomFeuille)
{
    const QList<QStringList> enregistrements = f.EnregistrementsExport();
    QByteArray x;
    x.reserve(qsizetype(enregistrements.size()) * 400 + 1024);
    auto ligne = [&x](const QByteArray& l) { x += l + "\r\n"; };
    ligne("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    if (!nomFeuille.isEmpty()) {
        x += "<?xml-stylesheet href=\"";
        AjouteXml(x, nomFeuille, true);
        x += "\" type=\"Text/css\"?>\r\n";
    }
    ligne("<NOTE>");
    ligne("<HEADER>");
    ligne("<TIMEDATE>");
    // Read once, so that the date and the time belong to the same instant, even around midnight.
    const double maintenant = vb::Now();
    const bool e = gFmtDate == u"E";
    ligne("Date: <DATE>" + Xml(vb::FormatDate(maintenant, e ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("mm/dd/yyyy"))) +
          "</DATE> - <TIME>" +
          Xml(vb::FormatDate(maintenant, e ? QStringLiteral("hh:nn:ss AM/PM") : QStringLiteral("hh:nn:ss"))) + "</TIME>");
    ligne("</TIMEDATE>");
    ligne("<CAPTION>" + Xml(f.windowTitle()) + "</CAPTION>");
    ligne("</HEADER>");
    ligne("<BODY>");
    ligne("<Titres>");
    // The field elements, opening and closing, made once.
    QList<QByteArray> ouvre, ferme;
    if (!enregistrements.isEmpty()) {
        for (const QString& titre : enregistrements.first()) {
            QByteArray tit, lig;
            // An unknown title still gets a pair of elements, so ouvre and ferme keep one entry
            // per column and an index means the same column in titles and rows.
            if (!Elements(titre, tit, lig)) {
                tit = "TitAutre";
                lig = "LigAutre";
            }
            ouvre << "   <" + lig + ">";
            ferme << "</" + lig + ">\r\n";
            ligne("   <" + tit + ">" + Xml(titre) + "</" + tit + ">");
        }
    }
    ligne("</Titres>");
    // The price, last, with two decimals in the user's format; each one once
    // (the report without prices has none). One that reads as no number (a
    // value shown as unknown) is written as shown.
    const bool avecPrix = gModeEtat != u"8";
    QHash<QString, QString> prix;
    for (qsizetype r = 1; r < enregistrements.size(); ++r) {
        const QStringList& l = enregistrements[r];
        x += "<Lignes>\r\n";
        // Both bounds count: a row shorter than the titles ends early, and fields beyond the
        // titles have no element to go in.
        for (qsizetype c = 0; c < l.size() && c < ouvre.size(); ++c) {
            x += ouvre[c];
            if (avecPrix && c == l.size() - 1) {
                auto it = prix.constFind(l[c]);
                if (it == prix.constEnd()) {
                    // Where the point is the decimal mark, a cell "12.5" read as 12.5 leaves as
                    // "12.50". The cell's text is the key, so a price that recurs is found without
                    // a second reading.
                    const NombreLu lu = LitNombre(l[c].trimmed(), kFormeMontant, MarqueUtilisateur());
                    it = prix.insert(l[c], lu.ok() ? vb::Format(lu.valeur, QStringLiteral("#####0.00"))
                                                   : l[c].trimmed());
                }
                AjouteXml(x, *it);
            } else {
                AjouteXml(x, l[c]);
            }
            x += ferme[c];
        }
        x += "</Lignes>\r\n";
    }
    ligne("</BODY>");
    ligne("</NOTE>");
    return x;
}

QByteArray FeuilleStyle(int largeurEcranPx)
{
    // The large sizes start above 1024: a screen of exactly 1024 takes the narrow ones.
    const bool large = largeurEcranPx > 1024;
    // One rule of the sheet. largeLarge and largeEtroit are one declaration for a wide and a
    // narrow screen: set both or neither, as only the first is tested before either is used.
    struct Regle {
        const char* selecteur;
        std::initializer_list<const char*> declarations;
        const char* largeLarge;
        const char* largeEtroit;
    };
    // The selectors are the element names TexteXml writes: a name changed there or in Elements
    // must change here too, or its column loses its width.
    const Regle regles[] = {
        {"NOTE", {"display:block;", "font-family:Arial;", "text-align:left;"}, nullptr, nullptr},
        {"TIMEDATE", {"display:block;", "margin-bottom:10;", "margin-top:10;", "font-weight:bold;", "font-size:14;"}, nullptr, nullptr},
        {"DATE", {"display:inline;", "font-weight:normal;"}, nullptr, nullptr},
        {"TIME", {"display:inline;", "font-weight:normal;"}, nullptr, nullptr},
        {"CAPTION", {"display:block;", "margin-bottom:10;", "margin-top:10;", "font-weight:bold;", "font-size:18;"}, nullptr, nullptr},
        {"Titres", {"display:block;", "background-color:#3870A8;", "color:#FFFFFF;", "font-weight:bold;"}, "font-size:18;", "font-size:14;"},
        {"TitDat", {"display:inline;"}, "width:60;", "width:50;"},
        {"TitCat", {"display:inline;"}, "width:100;", "width:90;"},
        {"TitApp", {"display:inline;"}, "width:140;", "width:130;"},
        {"TitCru", {"display:inline;"}, "width:200;", "width:180;"},
        {"TitMil", {"display:inline;"}, "width:60;", "width:50;"},
        {"TitCnt", {"display:inline;"}, "width:100;", "width:90;"},
        {"TitCla", {"display:inline;"}, "width:130;", "width:120;"},
        {"TitTer", {"display:inline;"}, "width:100;", "width:90;"},
        {"TitPays", {"display:inline;"}, "width:100;", "width:90;"},
        {"TitRng", {"display:inline;"}, "width:90;", "width:80;"},
        {"TitFou", {"display:inline;"}, "width:100;", "width:90;"},
        {"TitQte", {"display:inline;", "text-align:right;"}, "width:52;", "width:42;"},
        {"TitPUA", {"display:inline;", "text-align:right;"}, "width:71;", "width:61;"},
        {"BODY", {"display:block;", "margin-bottom:10;", "margin-top:30;", "font-weight:bold;"}, nullptr, nullptr},
        {"Lignes", {"display:block;", "font-weight:normal;"}, "font-size:12;", "font-size:10;"},
        {"LigDat", {"display:inline;"}, "width:60;", "width:50;"},
        {"LigCat", {"display:inline;"}, "width:100;", "width:90;"},
        {"LigApp", {"display:inline;"}, "width:140;", "width:130;"},
        {"LigCru", {"display:inline;"}, "width:200;", "width:180;"},
        {"LigMil", {"display:inline;"}, "width:62;", "width:52;"},
        {"LigCnt", {"display:inline;"}, "width:100;", "width:90;"},
        {"LigCla", {"display:inline;"}, "width:130;", "width:120;"},
        {"LigTer", {"display:inline;"}, "width:100;", "width:90;"},
        {"LigPays", {"display:inline;"}, "width:100;", "width:90;"},
        {"LigRng", {"display:inline;"}, "width:90;", "width:80;"},
        {"LigFou", {"display:inline;"}, "width:100;", "width:90;"},
        {"LigQte", {"display:inline;", "text-align:right;"}, "width:55;", "width:45;"},
        {"LigPUA", {"display:inline;", "text-align:right;"}, "width:75;", "width:65;"},
    };
    QByteArray s;
    for (const Regle& r : regles) {
        s += QByteArray(r.selecteur) + " {\r\n";
        for (const char* d : r.declarations)
            s += QByteArray(d) + "\r\n";
        if (r.largeLarge)
            s += QByteArray(large ? r.largeLarge : r.largeEtroit) + "\r\n";
        // The title band and the rows keep their spacing after their size.
        if (QByteArray(r.selecteur) == "Titres")
            s += "padding-top:2;\r\npadding-left:4;\r\npadding-bottom:2;\r\nmargin-top:30;\r\nmargin-bottom:10;\r\nmargin-left:5;\r\n";
        else if (QByteArray(r.selecteur) == "Lignes")
            s += "margin-top:5;\r\nmargin-left:10;\r\n";
        s += "}\r\n";
    }
    return s;
}

bool ClasseurXlsx(const QTreeWidget* lv, const QString& chemin, QString& erreur)
{
    // The library prints its numbers with the C library: a point, whatever the desktop.
    const vb::CNumericLocale point;
    // The visible columns come before the hidden ones ("--Xtra...").
    int n = lv->columnCount();
    // n becomes the place of the first hidden column: titles A, B, --Xtra give 2. Without such a
    // title it stays the whole count. The last column, right-aligned below, is therefore n - 1,
    // not the widget's last.
    for (int c = 0; c < lv->columnCount(); ++c)
        if (lv->headerItem()->text(c).startsWith(QLatin1String("--"))) {
            n = c;
            break;
        }
    // The workbook is written beside the target and takes its place once whole.
    std::unique_ptr<vb::SafeFile> sortie;
    try {
        sortie = std::make_unique<vb::SafeFile>(chemin);
    } catch (const vb::Error& e) {
        erreur = DescriptionErreurFichier(int32_t(e.number));
        return false;
    }
    lxw_workbook* classeur = workbook_new(QFile::encodeName(sortie->temporaryPath()).constData());
    if (!classeur) {
        erreur = DescriptionErreurFichier(int32_t(vb::FileErrorNumber(errno, chemin)));
        return false;
    }
    // The sheet and the formats belong to the workbook, which frees them in workbook_close: no
    // pointer to them may be used after that call.
    lxw_worksheet* feuille = workbook_add_worksheet(classeur, nullptr);
    lxw_format* titre = workbook_add_format(classeur);
    format_set_bold(titre);
    format_set_border(titre, LXW_BORDER_MEDIUM);
    lxw_format* droite = workbook_add_format(classeur);
    format_set_align(droite, LXW_ALIGN_RIGHT);
    lxw_format* titreDroite = workbook_add_format(classeur);
    format_set_bold(titreDroite);
    format_set_border(titreDroite, LXW_BORDER_MEDIUM);
    format_set_align(titreDroite, LXW_ALIGN_RIGHT);
    std::vector<int> largeurs(size_t(std::max(n, 0)), 0);
    auto ecrit = [&](int r, int c, const QString& texte, lxw_format* fmt) {
        double v = 0;
        // Row 0 stays text, even for a title that looks like a number. Below it, a text Nombre
        // accepts goes in as a value the workbook can add up; the others go in as text, their
        // non-breaking spaces made plain.
        if (r > 0 && Nombre(texte, v))
            worksheet_write_number(feuille, lxw_row_t(r), lxw_col_t(c), v, fmt);
        else
            worksheet_write_string(feuille, lxw_row_t(r), lxw_col_t(c),
                                   SansInsecables(texte).toUtf8().constData(), fmt);
        // Measured on the text shown, even for a number. Twenty characters make a column 20 * 1.1
        // + 1 = 23 wide at the end; two make 3.2, raised to the least of 4.
        largeurs[size_t(c)] = std::max(largeurs[size_t(c)], int(texte.trimmed().size()));
    };
    for (int c = 0; c < n; ++c) {
        const bool derniere = c == n - 1;
        // A column of width zero gets no title but keeps its number, so the columns after it do
        // not shift in the sheet.
        if (lv->header()->sectionSize(c) > 0)
            ecrit(0, c, lv->headerItem()->text(c), derniere ? titreDroite : titre);
    }
    // A long export shows the hourglass, then how many rows it wrote, until the file is whole.
    ui::Suivi suivi(Lire_LangAilleurs(QStringLiteral("Fvadu50488mes")));
    for (int r = 0; r < lv->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* it = lv->topLevelItem(r);
        for (int c = 0; c < n; ++c)
            if (c == 0 || lv->header()->sectionSize(c) > 0)
                ecrit(r + 1, c, c == 0 ? it->text(0).trimmed() : it->text(c), c == n - 1 ? droite : nullptr);
        suivi.Compte(r + 1);
    }
    // No autofit in the library: widths from the longest text.
    for (int c = 0; c < n; ++c)
        worksheet_set_column(feuille, lxw_col_t(c), lxw_col_t(c), std::max(4.0, largeurs[size_t(c)] * 1.1 + 1),
                             c == n - 1 ? droite : nullptr);
    worksheet_set_selection(feuille, 0, 0, 0, 0);
    // The library writes the file in workbook_close, so a full disk shows there. errno is cleared
    // before and copied right after, as an old ENOSPC would pass for this failure and later calls
    // may change the value.
    errno = 0;
    const lxw_error rc = workbook_close(classeur);
    const int err = errno;
    if (rc != LXW_NO_ERROR) {
        // The library says what it was doing; the system, why.
        erreur = err == ENOSPC || err == EDQUOT ? DescriptionErreurFichier(vb::ErrDiskFull)
                                                : QString::fromUtf8(lxw_strerror(rc));
        return false;
    }
    // Its numbers written again as the list shows them.
    QFile fichier(sortie->temporaryPath());
    // Shortening changes how numbers are written, not their values. When the file does not open
    // again, or NombresCourtsClasseur returns false, the workbook goes on to commit as the library
    // wrote it.
    if (fichier.open(QIODevice::ReadWrite)) {
        QByteArray zip = fichier.readAll();
        if (NombresCourtsClasseur(zip)) {
            errno = 0;
            // readAll left the position at the end and the new bytes may be fewer, so the file is
            // emptied and the position put back to 0 before writing: a tail of the old zip would
            // spoil the new one. flush brings a full disk to light while it can still stop the
            // commit.
            if (!fichier.resize(0) || !fichier.seek(0) || fichier.write(zip) != zip.size() ||
                !fichier.flush()) {
                erreur = DescriptionErreurFichier(errno == ENOSPC || errno == EDQUOT
                                                      ? int32_t(vb::ErrDiskFull)
                                                      : int32_t(vb::FileErrorNumber(errno, chemin)));
                return false;
            }
        }
        // Closed before commit, so that this handle no longer holds the file when it takes the
        // target's place.
        fichier.close();
    }
    try {
        sortie->commit();
    } catch (const vb::Error& e) {
        erreur = DescriptionErreurFichier(int32_t(e.number));
        return false;
    }
    return true;
}

void ExporterListe(Fvadu5& f)
{
    // Copied once, so the extension, the checks and the writer follow one format even if gFmtExp
    // changes while the dialog is open.
    const QString format = gFmtExp;
    QString extension;
    QString filtre;
    if (format == u"1") {
        extension = QStringLiteral(".CSV");
        filtre = Lire_Lang(QStringLiteral("Fvadu50454mes"));
    } else if (format == u"2" || format == u"3") {
        extension = QStringLiteral(".XML");
        filtre = Lire_Lang(QStringLiteral("Fvadu51366mes"));
    } else if (format == u"4") {
        extension = QStringLiteral(".XLSX");
        filtre = Lire_Lang(QStringLiteral("Fvadu52318mes"));
    } else {
        // No format chosen in the options: nothing to ask, but where to choose one.
        auto ailleurs = [](const char* cle) { return Lire_LangAilleurs(QLatin1String(cle)).remove(u'&'); };
        AffMessage(Lire_Lang(QStringLiteral("Fvadu52310mes"), {{QStringLiteral("|1"), ailleurs("Fvadu10430mnu")},
                                                               {QStringLiteral("|2"), ailleurs("Fvadu10824mnu")},
                                                               {QStringLiteral("|3"), ailleurs("FvaduE1354tit")},
                                                               {QStringLiteral("|4"), ailleurs("FvaduE1358lab")}}));
        return;
    }
    const QString titre = Lire_Lang(QStringLiteral("Fvadu50428tit"));
    QString chemin;
    // Ends with a name that is fit, or leaves the function on an empty one. A wrong extension or a
    // refused overwrite asks again.
    for (;;) {
        chemin = vb::Trim(ui::GetSaveFileName(TitreFenetre(titre), DossierPropose(gFicPath), filtre));
        if (chemin.isEmpty())
            return;
        QCoreApplication::processEvents();
        const QString nom = QFileInfo(chemin).fileName();
        // With .CSV, "stock" becomes "stock.CSV", "stock.csv" passes as it is, and "stock.txt" or
        // "stock.2024" is refused. The extension is added before the test for an existing file, so
        // that test looks at the name really written.
        if (!nom.contains(u'.')) {
            chemin += extension;
        } else if (!nom.endsWith(extension, Qt::CaseInsensitive)) {
            AffMessage(Lire_Lang(QStringLiteral("Fvadu52312mes"), {{QStringLiteral("|1"), extension}}));
            continue;
        }
        if (QFileInfo::exists(chemin) &&
            ui::MsgBox(Lire_Lang(QStringLiteral("Fvadu50304mes"), {{QStringLiteral("|1"), QFileInfo(chemin).fileName()}}),
                       ui::vbYesNo | ui::vbQuestion, TitreMessage()) != ui::vbYes)
            continue;
        break;
    }

    QString erreur;
    if (format == u"1") {
        const QString carSepar = Setting_Get(gSetting, QStringLiteral("CarSepar"), QStringLiteral(";"));
        const QString decSepar = Setting_Get(gSetting, QStringLiteral("DecSepar"), QStringLiteral("."));
        // Only the first character of a setting counts: ";;" gives ";". An empty one gives a
        // blank.
        const QString sep = carSepar.isEmpty() ? QStringLiteral(" ") : carSepar.left(1);
        const QString dec = decSepar.isEmpty() ? QStringLiteral(" ") : decSepar.left(1);
        // A separator that would cut the fields or the lines.
        if (sep == u"\"" || sep == u"\r" || sep == u"\n") {
            AffMessage(Lire_Lang(QStringLiteral("Fvadu52314mes"), {{QStringLiteral("|1"), QStringLiteral("CarSepar")}}));
            return;
        }
        Ecrit(chemin, f.LignesExport(sep, dec));
    } else if (format == u"2" || format == u"3") {
        // The loop above made sure the name ends in .XML, so cutting three characters leaves the
        // point: "stock.XML" gives "stock.CSS". The document names the sheet without its folder,
        // so the two files must stay side by side.
        const QString feuille = chemin.left(chemin.size() - 3) + QStringLiteral("CSS");
        const QString nomFeuille =
            format == u"3" ? QFileInfo(chemin).fileName().chopped(3) + QStringLiteral("CSS") : QString();
        // The sheet is written only once the document is. At 96 pixels to the inch a pixel is 15
        // twips: 19200 twips are 1280 pixels.
        if (Ecrit(chemin, TexteXml(f, nomFeuille)) && format == u"3")
            Ecrit(feuille, FeuilleStyle(ui::ScreenWidthTwips() / 15));
    } else {
        if (!ClasseurXlsx(f.ListView1, chemin, erreur))
            Echec(chemin, erreur);
        else if (!ui::ShellOpen(chemin))
            AffMessage(Lire_Lang(QStringLiteral("Fvadu52320mes"), {{QStringLiteral("|1"), chemin}}));
    }
}
