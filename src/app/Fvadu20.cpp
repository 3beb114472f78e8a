/*
 * Shows the error held in gErreur in a fixed-size dialog: a short message, and a details text that
 * can be printed or copied. MontreRapport, installed as the report hook during static
 * initialisation, builds the dialog, calls Form_Load and runs it modally. Form_Load takes over the
 * global strFormTrt and keeps its old value; Form_Unload puts it back, whether the end comes from
 * cmdOK, a close event or the destructor. DisposeBoutons must run before the window is sized,
 * because it sets m_plusHaut, the extra height that the sizes depend on.
 */
#include "app/Fvadu20.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>

#include "app/FormBase.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Rappels.h"
#include "app/MiseEnPage.h"
#include "platform/print/Printer.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"

using ui::SetGeometryTw;

namespace {
// The window keeps the size its code gives it: the user cannot resize it.
void TailleFixeTw(QWidget* w, int largeur, int hauteur)
{
    // Lifts the limits left by an earlier setFixedSize; otherwise the size would stay clamped when
    // cmdDetails_Click changes the height.
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    ui::SetWindowSizeTw(w, largeur, hauteur);
    w->setFixedSize(w->size());
}
}  // namespace

Fvadu20::Fvadu20(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fvadu20"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(ui::Police(QStringLiteral("Tahoma"), 9));
    creeControles();
}

Fvadu20::~Fvadu20()
{
    // Covers a window destroyed while still loaded, for instance when Form_Load throws after
    // setting m_charge.
    if (m_charge)
        Form_Unload();
}

void Fvadu20::creeControles()
{
    const int icone = vb::twipsToPx(480);
    imgError = new QLabel(this);
    imgError->setObjectName(QStringLiteral("imgError"));
    imgError->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(icone, icone));
    SetGeometryTw(imgError, 190, 200, 480, 480);
    // Both icons share nearly the same spot; Form_Load shows one of them, according to
    // gErreur.Severe.
    ImgErrEx = new QLabel(this);
    ImgErrEx->setObjectName(QStringLiteral("ImgErrEx"));
    ImgErrEx->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(icone, icone));
    SetGeometryTw(ImgErrEx, 180, 200, 480, 480);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetGeometryTw(Label1, 840, 360, 5565, 885);

    auto bouton = [this](const char* nom, int l, int w) {
        auto* b = ui::NouveauControle<QPushButton>(this, nom, l, 1320, w, 315);
        return b;
    };
    cmdOK = bouton("cmdOK", 210, 855);
    cmdOK->setDefault(true);
    CmdPrint = bouton("CmdPrint", 1170, 945);
    CmdClipBrd = bouton("CmdClipBrd", 2220, 2025);
    cmdDetails = bouton("cmdDetails", 4365, 1845);

    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    SetGeometryTw(Line1, 190, 1805, 6040, 30);

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setFont(ui::Police(QStringLiteral("Courier New"), 9));
    Text1->setBackgroundRole(QPalette::Button);
    SetGeometryTw(Text1, 190, 2000, 6040, 1300);

    FormName = new QLabel(QStringLiteral("Fvadu20"), this);
    FormName->setObjectName(QStringLiteral("FormName"));
    SetGeometryTw(FormName, 5490, 60, 975, 225);
    FormName->hide();

    connect(cmdOK, &QPushButton::clicked, this, &Fvadu20::cmdOK_Click);
    connect(CmdPrint, &QPushButton::clicked, this, &Fvadu20::CmdPrint_Click);
    connect(CmdClipBrd, &QPushButton::clicked, this, &Fvadu20::CmdClipBrd_Click);
    connect(cmdDetails, &QPushButton::clicked, this, &Fvadu20::cmdDetails_Click);
}

QString Fvadu20::TexteDetails()
{
    const QString crlf = QStringLiteral("\r\n");
    const Rec_Erreur& e = gErreur;
    // The entry labels are fixed English, not read through Lire_Lang, so they stay the same in
    // every language.
    QString t = QStringLiteral("Error Details: ") + vb::Trim(gTitreAppli) + u'.' +
                vb::Format(kRevision, QStringLiteral("0000")) + crlf;
    t += crlf;
    t += QStringLiteral("Number       : ") + QString::number(e.Number) + crlf;
    t += QStringLiteral("Description  : ") + e.Description + crlf;
    t += QStringLiteral("Source       : ") + e.Source + crlf;
    t += QStringLiteral("HelpContext  : ") + e.HelpContext + crlf;
    t += QStringLiteral("HelpFile     : ") + e.HelpFile + crlf;
    t += QStringLiteral("LastDllError : ") + e.LastDllError + crlf;
    t += QStringLiteral("Module       : ") + e.Module + crlf;
    t += QStringLiteral("Procedure    : ") + e.Procedure + crlf;
    t += QStringLiteral("File         : ") + e.File + crlf;
    t += QStringLiteral("Table        : ") + e.Table + crlf;
    t += QStringLiteral("Label        : ") + e.Label + crlf;
    t += QStringLiteral("Comment      : ") + e.Comment;
    return t;
}

void Fvadu20::Form_Load()
{
    // Saved before strFormTrt is overwritten. A second Form_Load with no unload between would save
    // "Fvadu20" itself and lose the caller's section.
    m_sectionSauvee = strFormTrt;
    strFormTrt = QStringLiteral("Fvadu20");
    m_charge = true;
    const bool severe = gErreur.Severe != 0;
    Intitule(this, Lire_Lang(severe ? QStringLiteral("Fvadu200240tit") : QStringLiteral("Fvadu200562tit")));
    imgError->setVisible(severe);
    ImgErrEx->setVisible(!severe);
    Label1->setText(
        Lire_Lang(QStringLiteral("Fvadu200396lab"), {{QStringLiteral("|1"), QString::number(gErreur.Number)},
                                                     {QStringLiteral("|2"), gErreur.Description}}));
    cmdOK->setText(Lire_Lang(QStringLiteral("Fvadu200090btn")));
    CmdPrint->setText(Lire_Lang(QStringLiteral("Fvadu200544btn")));
    CmdClipBrd->setText(Lire_Lang(QStringLiteral("Fvadu200196btn")));
    cmdDetails->setText(Lire_Lang(QStringLiteral("Fvadu200236btn")));
    CmdPrint->setEnabled(false);
    CmdClipBrd->setEnabled(false);
    // Keep CR LF in the details: the clipboard gets exactly this text.
    Text1->setPlainText(TexteDetails());
    FormName->setVisible(gModeDev);
    // Measures the captions and the message, so their texts must be set by now; it also sets
    // m_plusHaut, used just below.
    const int largeur = DisposeBoutons();
    const int hauteur = 3855 + m_plusHaut;
    TailleFixeTw(this, largeur, hauteur);
    ui::MoveWindowTw(this, (ui::ScreenWidthTwips() - largeur) / 2, (ui::ScreenHeightTwips() - hauteur) / 2);
    // The caption is still the one set above, so this call takes the opening branch: the height
    // becomes 3975 + m_plusHaut, and the two buttons disabled above are enabled.
    cmdDetails_Click();
}

int Fvadu20::DisposeBoutons()
{
    // The designed row; a button whose text needs more room widens and pushes
    // the next ones, and the window and the details follow.
    struct Place {
        QPushButton* bouton;
        int gauche, largeur;
    };
    const Place rangee[] = {{cmdOK, 210, 855}, {CmdPrint, 1170, 945}, {CmdClipBrd, 2220, 2025},
                            {cmdDetails, 4365, 1845}};
    const QString details = cmdDetails->text();
    // Measures the button with its other caption too, so a toggle needs no new layout. The first
    // caption must then be put back, because cmdDetails_Click reads the state from it.
    cmdDetails->setText(Lire_Lang(QStringLiteral("Fvadu200238btn")));
    const int largeurMasquer = cmdDetails->sizeHint().width();
    cmdDetails->setText(details);
    int droite = 0;
    int fin = 0;
    for (const Place& p : rangee) {
        // Keeps the designed gap before each button: fin is the designed right edge of the
        // previous one, droite the actual edge. The gaps are 210, 105, 105 and 120, and with no
        // widening droite ends at 6210, equal to fin. If CmdPrint needs 1245 instead of 945, the
        // buttons after it move right by 300, droite ends at 6510, plus is 300 and the returned
        // width is 6870.
        const int espace = droite == 0 ? p.gauche : p.gauche - fin;
        fin = p.gauche + p.largeur;
        int besoin = p.bouton->sizeHint().width();
        if (p.bouton == cmdDetails)
            besoin = std::max(besoin, largeurMasquer);
        const int largeur = std::max(p.largeur, vb::pxToTwips(besoin));
        SetGeometryTw(p.bouton, droite + espace, 1320, largeur, 315);
        droite += espace + largeur;
    }
    const int plus = std::max(0, droite - fin);
    // A message longer than its designed lines pushes what is under it down:
    // none of it is hidden.
    m_plusHaut = std::max(0, vb::pxToTwips(Label1->heightForWidth(Label1->width())) - 885);
    // For a message needing 1335 twips, m_plusHaut is 1335 - 885 = 450: the buttons go to 1770,
    // the line to 2255 and the details to 2450. A shorter message gives 0 and leaves the designed
    // places.
    SetGeometryTw(Label1, 840, 360, 5565, 885 + m_plusHaut);
    for (const Place& p : rangee)
        p.bouton->move(p.bouton->x(), vb::twipsToPx(1320 + m_plusHaut));
    SetGeometryTw(Line1, 190, 1805 + m_plusHaut, 6040 + plus, 30);
    SetGeometryTw(Text1, 190, 2000 + m_plusHaut, 6040 + plus, 1300);
    return 6570 + plus;
}

void Fvadu20::cmdDetails_Click()
{
    const QString masquer = Lire_Lang(QStringLiteral("Fvadu200238btn"));
    // The caption is the only record of whether the details are open, so the two texts must differ
    // in each language; with equal ones this branch would never run.
    if (masquer != cmdDetails->text()) {
        cmdDetails->setText(masquer);
        TailleFixeTw(this, ui::WindowWidthTw(this), 3975 + m_plusHaut);
        CmdPrint->setEnabled(true);
        CmdClipBrd->setEnabled(true);
    } else {
        cmdDetails->setText(Lire_Lang(QStringLiteral("Fvadu200236btn")));
        // The button's y already includes m_plusHaut, so it is not added again: 1320 + 1980 gives
        // 3300 when there is no extra height.
        TailleFixeTw(this, ui::WindowWidthTw(this), vb::pxToTwips(cmdDetails->y()) + 1980);
        CmdPrint->setEnabled(false);
        CmdClipBrd->setEnabled(false);
    }
}

void Fvadu20::CmdClipBrd_Click()
{
    ui::ClipboardClear();
    ui::ClipboardSetText(Text1->toPlainText());
}

void Fvadu20::CmdPrint_Click()
{
    if (!ImprimantePrete(this))
        return;
    print::Printer& p = print::CurrentPrinter();
    try {
        p.SetFontName(QStringLiteral("Courier New"));
        p.SetFontSize(10);
        // For 3 April, "E" prints 03/04 and any other value 04/03.
        const QString image =
            gFmtDate == u"E" ? QStringLiteral("dd/mm/yyyy hh:mm") : QStringLiteral("mm/dd/yyyy hh:mm");
        p.Print(vb::FormatDate(vb::Now(), image));
        p.Print(Text1->toPlainText());
        p.EndDoc();
    } catch (const std::exception& e) {
        // A failing printer must not take the error window down with it.
        try {
            p.KillDoc();
        } catch (...) {
        }
        // Only a vb::Error carries a number; for another exception the |1 mark is filled with
        // empty text.
        const auto* err = dynamic_cast<const vb::Error*>(&e);
        AffMessage(Lire_Lang(QStringLiteral("Fvadu200572mes"),
                             {{QStringLiteral("|1"), err ? QString::number(err->number) : QString()},
                              {QStringLiteral("|2"), TexteErreurUtilisateur(e)}}),
                   48);
    }
}

void Fvadu20::cmdOK_Click()
{
    // On a loaded window, Form_Unload replaces this empty value with the saved section. Since hide
    // sends no close event, it has to be called here.
    strFormTrt.clear();
    hide();
    Form_Unload();
}

void Fvadu20::Form_Unload()
{
    // Lets several closing paths call this in turn: after cmdOK_Click, the destructor finds
    // nothing to do and cannot overwrite a section set since.
    if (!m_charge)
        return;
    m_charge = false;
    strFormTrt = m_sectionSauvee;
}

// cmdOK serves as both the cancel and the default button, so Escape goes through cmdOK_Click and
// restores strFormTrt. Help topic 0 is the index.
void Fvadu20::keyPressEvent(QKeyEvent* e)
{
    // F1 shows the help; Escape closes, as the close button does.
    if (!FormBase::ToucheFenetre(this, e, 0, cmdOK, cmdOK))
        QDialog::keyPressEvent(e);
}

void Fvadu20::closeEvent(QCloseEvent* e)
{
    Form_Unload();
    QDialog::closeEvent(e);
}

namespace {
// The error report of base shows this window.
void MontreRapport()
{
    Fvadu20 fenetre;
    // This is a QDialog, not a FormBase, so there is no Load to call it.
    fenetre.Form_Load();
    ui::ShowModal(&fenetre);
}
// The comma expression runs the installer for its effect and yields true, merely to give the
// constant a value.
[[maybe_unused]] const bool g_rapportBranche = (rappels::InstalleMontreRapport(&MontreRapport), true);
}  // namespace

// Named on the link line of whatever links app (its CMakeLists.txt): the
// program gets this file, and the window above, though nothing calls them.
extern "C" void vadu_fenetre_erreur() {}
