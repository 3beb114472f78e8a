/*
 * Shows a recipe editor: a toolbar built from a table, a notice line hidden until a load leaves
 * something out, and a text box that takes pasted text without formatting. A click passes its
 * button's name to ButtonClick, which finds the command, and edits come back through textChanged
 * to msEdit_Change. That method stores the whole document as compressed RTF in a history, and Undo
 * and Redo reload an entry of it. Loads go through Charge, which silences the box and then reports
 * one change itself. Buttons are found by object name, so the names in the tables, the picture
 * code and the commands must agree.
 */
#include "pairing/richtext/msEditor.h"

#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextDocumentFragment>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/Sauvegarde.h"
#include "db/access/Setting.h"
#include "pairing/richtext/Rtf.h"
#include "platform/print/Printer.h"
#include "platform/ui/Couleurs.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Vb.h"

// The file that ReadProperties loads the recipe from and Terminate writes it back to, so it must
// be set before either is called.
QString gFicRecette;

QString CheminRecette()
{
    return TempPath() + QStringLiteral("recette.rtf");
}

namespace {

// The recipe's text box: a paste takes plain text, the text of HTML too.
class ZoneRecette : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

protected:
    // HTML is accepted even when no plain text comes with it, because insertFromMimeData extracts
    // the text itself.
    bool canInsertFromMimeData(const QMimeData* source) const override
    {
        return source->hasText() || source->hasHtml();
    }
    // The text takes the character format at the cursor and replaces the selection if there is
    // one.
    void insertFromMimeData(const QMimeData* source) override
    {
        textCursor().insertText(ui::PlainTextOf(source));
    }
};

// One toolbar entry. The key does three jobs: it is the action's object name, it selects the
// drawing in Image, and it is what ButtonClick looks up.
struct BoutonDef {
    const char* cle;
    const char* tip;  // nullptr: the design tip stays
    // Caption and first tooltip, read as UTF-8 because one entry has an accented letter.
    const char* dessin;
};
// Left to right; a null key is a separator.
const BoutonDef kBoutons[] = {
    {"New", "1422", "New"},
    {"Save", "1424", "Save"},
    {"Open", "0566", "Open a file"},
    {nullptr, nullptr, nullptr},
    {"Cut", "1426", "Cut"},
    {"Copy", "1428", "Copy"},
    {"Paste", "1430", "Paste"},
    {nullptr, nullptr, nullptr},
    {"Undo", "1432", "Undo"},
    {"Redo", "1434", "Redo"},
    {nullptr, nullptr, nullptr},
    {"Bold", "1436", "Bold"},
    {"Gras", "1436", "Gras"},
    {"Negrita", "1436", "Negrita"},
    {"Italic", "1438", "Italic"},
    {"Cursiva", "1438", "Cursiva"},
    {"Underline", "1440", "Underline"},
    {"Souligne", "1440", "Souligné"},
    {"StrikeThru", "1442", "StrikeThru"},
    {nullptr, nullptr, nullptr},
    {"Color", "1444", "Font Color"},
    {"Font", "1446", "Font type and Size"},
    {"Back", "1448", "Back Color"},
    {"Fond", nullptr, "Couleur du fond"},
    {"Fondo", nullptr, "Color del fondo"},
    {nullptr, nullptr, nullptr},
    {"Left", "1450", "Align Left"},
    {"Center", "1452", "Center"},
    {"Right", "1454", "Align Right"},
    {nullptr, nullptr, nullptr},
    {"DecreaseIndent", "1456", "Decrease Indent"},
    {"IncreaseIndent", "1458", "Increase Indent"},
};

// The variants shown for a language: bold, italic, underline, back colour.
struct Variantes {
    const char* langue;
    const char* gras;
    const char* italique;
    const char* souligne;
    const char* fond;
};
// The row with a null language is the fallback and must stay last: the constructor takes the last
// row by position before it looks for a match.
const Variantes kVariantes[] = {
    {"French", "Gras", "Italic", "Souligne", "Fond"},
    {"Spanish", "Negrita", "Cursiva", "Souligne", "Fondo"},
    {"Dutch", "Bold", "Cursiva", "Souligne", "Back"},
    {"German", "Bold", "Italic", "Underline", "Back"},
    {"Portuguese", "Negrita", "Italic", "Souligne", "Fondo"},
    {"Italian", "Gras", "Cursiva", "Souligne", "Fondo"},
    {"Catalan", "Negrita", "Cursiva", "Souligne", "Fondo"},
    {nullptr, "Bold", "Italic", "Underline", "Back"},
};

// A 16 x 16 picture for a button, drawn here.
QIcon Image(const QString& cle)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    // The size falls as the text grows so that it fits 16 pixels: one or two characters get 12,
    // three or four get 6, longer ones 5.
    auto lettre = [&p](const QString& t, bool gras, bool italique, bool souligne, bool barre) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(t.size() > 4 ? 5 : t.size() > 2 ? 6 : 12);
        f.setBold(gras);
        f.setItalic(italique);
        f.setUnderline(souligne);
        f.setStrikeOut(barre);
        p.setFont(f);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, t);
    };
    auto lignes = [&p](int decalage, Qt::Alignment a) {
        for (int i = 0; i < 4; ++i) {
            const int w = i % 2 ? 8 : 12;
            const int x = a == Qt::AlignRight ? 15 - w : a == Qt::AlignHCenter ? (16 - w) / 2 : 1 + decalage;
            p.drawLine(x, 3 + 3 * i, x + w - decalage, 3 + 3 * i);
        }
    };
    if (cle == u"Bold" || cle == u"Gras" || cle == u"Negrita")
        lettre(cle.left(1), true, false, false, false);
    else if (cle == u"Italic" || cle == u"Cursiva")
        lettre(cle.left(1), false, true, false, false);
    else if (cle == u"Underline" || cle == u"Souligne")
        lettre(cle.left(1), false, false, true, false);
    else if (cle == u"StrikeThru")
        lettre(QStringLiteral("ab"), false, false, false, true);
    else if (cle == u"Back" || cle == u"Fond" || cle == u"Fondo") {
        // A letter on a coloured ground, in every language: its word would not fit.
        p.fillRect(1, 1, 14, 14, QColor(255, 220, 90));
        lettre(QStringLiteral("A"), true, false, false, false);
    } else if (cle == u"Font")
        lettre(QStringLiteral("Aa"), false, false, false, false);
    else if (cle == u"Color") {
        const QColor c[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
        // The remainder gives the column and the quotient the row, so the squares start at (1,1),
        // (8,1), (1,8) and (8,8).
        for (int i = 0; i < 4; ++i)
            p.fillRect(1 + 7 * (i % 2), 1 + 7 * (i / 2), 6, 6, c[i]);
    } else if (cle == u"Left" || cle == u"Center" || cle == u"Right")
        lignes(0, cle == u"Left" ? Qt::AlignLeft : cle == u"Right" ? Qt::AlignRight : Qt::AlignHCenter);
    else if (cle == u"IncreaseIndent" || cle == u"DecreaseIndent") {
        // The shift of 5 frees the left columns for the arrow.
        lignes(5, Qt::AlignLeft);
        const bool plus = cle == u"IncreaseIndent";
        p.drawLine(1, 8, 4, 8);
        // The two strokes of the head meet at the tip: x = 4 with barbs back to 2 for an increase,
        // x = 1 with barbs back to 3 for a decrease.
        p.drawLine(plus ? 4 : 1, 8, plus ? 2 : 3, 6);
        p.drawLine(plus ? 4 : 1, 8, plus ? 2 : 3, 10);
    } else if (cle == u"New" || cle == u"Copy" || cle == u"Paste") {
        // The page or board behind is drawn first, since the white front page, common to the three
        // pictures, has to cover part of it.
        if (cle == u"Copy")
            p.drawRect(1, 1, 8, 10);
        if (cle == u"Paste")
            p.fillRect(2, 2, 9, 12, QColor(160, 110, 50));
        p.setBrush(Qt::white);
        p.drawRect(5, 4, 9, 11);
    } else if (cle == u"Save") {
        p.fillRect(2, 2, 12, 12, QColor(40, 60, 140));
        p.fillRect(4, 3, 8, 5, Qt::white);
    } else if (cle == u"Open") {
        p.setBrush(QColor(230, 190, 80));
        p.drawRect(1, 5, 13, 9);
    } else if (cle == u"Cut") {
        p.drawEllipse(2, 10, 4, 4);
        p.drawEllipse(10, 10, 4, 4);
        p.drawLine(5, 10, 11, 2);
        p.drawLine(11, 10, 5, 2);
    } else if (cle == u"Undo" || cle == u"Redo") {
        const bool annule = cle == u"Undo";
        // Qt counts arc angles in sixteenths of a degree, positive being counter-clockwise. Both
        // arcs are the upper half circle: Undo runs from right to left and Redo from left to
        // right, so the arrow head sits at x = 3 or x = 13.
        p.drawArc(3, 4, 10, 9, annule ? 0 : 180 * 16, annule ? 180 * 16 : -180 * 16);
        const int x = annule ? 3 : 13;
        p.drawLine(x, 8, x - 2, 6);
        p.drawLine(x, 8, x + 2, 6);
    }
    return QIcon(pm);
}

// Every character of the selection (the insertion point when none) satisfies test.
bool Partout(const QTextCursor& c, const std::function<bool(const QTextCharFormat&)>& test)
{
    // With no selection, the format tested is the one at the insertion point.
    if (!c.hasSelection())
        return test(c.charFormat());
    const int debut = c.selectionStart(), fin = c.selectionEnd();
    const QTextDocument* doc = c.document();
    for (QTextBlock b = doc->findBlock(debut); b.isValid() && b.position() < fin; b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // Fragment and selection are both half-open ranges. For a selection from 5 to 8, a
            // fragment covering 0 to 5 and one starting at 8 are both passed over, so a
            // neighbour's format does not count.
            if (f.position() + f.length() <= debut || f.position() >= fin)
                continue;
            if (!test(f.charFormat()))
                return false;
        }
    // Also reached when the selection holds no fragment, for example only the break between two
    // empty paragraphs: the answer is then true.
    return true;
}

// The blocks that a cursor's selection touches.
template <class F> void ParBloc(QTextCursor c, F f)
{
    const QTextDocument* doc = c.document();
    const int debut = c.selectionStart(), fin = c.selectionEnd();
    // The end is inclusive here, unlike in Partout. With paragraphs at 0 and 5, a selection from 2
    // to 5 touches both, and a bare insertion point still gets its own paragraph.
    for (QTextBlock b = doc->findBlock(debut); b.isValid() && b.position() <= fin; b = b.next()) {
        f(b);
        if (b.contains(fin))
            break;
    }
}

// The form of a history entry. Restaure reverses it with qUncompress and the RTF reader, so undo
// brings back what RTF can carry.
QByteArray Compresse(const QTextDocument& doc)
{
    return qCompress(richtext::DocumentVersRtf(doc));
}

}  // namespace

msEditor::msEditor(QWidget* parent) : QWidget(parent)
{
    // The current section is a global shared with other code: it is set for the labels read here
    // and put back at the end of the constructor.
    const QString section = strFormTrt;
    strFormTrt = QStringLiteral("MSEdit");
    // The colour is kept as decimal text and turned back into a number further down. The default
    // serves both as the setting's default and when no value comes back.
    m_BackColor = QString::number(
        Setting_LitEntier(gSetting, QStringLiteral("EditBGC"), 12648447, 0, 0xFFFFFF).value_or(12648447));

    tlbar = new QToolBar(this);
    tlbar->setObjectName(QStringLiteral("tlbar"));
    tlbar->setIconSize(QSize(16, 16));
    for (const BoutonDef& b : kBoutons) {
        if (!b.cle) {
            tlbar->addSeparator();
            continue;
        }
        const QString cle = QLatin1String(b.cle);
        QAction* a = tlbar->addAction(Image(cle), QString::fromUtf8(b.dessin));
        a->setObjectName(cle);
        a->setToolTip(QString::fromUtf8(b.dessin));
        // Only the style and alignment buttons stay pressed; the others are plain commands.
        const bool bascule = cle == u"Bold" || cle == u"Gras" || cle == u"Negrita" || cle == u"Italic" ||
                             cle == u"Cursiva" || cle == u"Underline" || cle == u"Souligne" ||
                             cle == u"StrikeThru" || cle == u"Left" || cle == u"Center" || cle == u"Right";
        a->setCheckable(bascule);
        // The key is captured by value because the loop variable is gone when the click comes. The
        // checked state sent by the signal is ignored: the command sets the check mark itself.
        connect(a, &QAction::triggered, this, [this, cle] { ButtonClick(cle); });
    }
    Avis = new QLabel(this);
    Avis->setObjectName(QStringLiteral("Avis"));
    Avis->setWordWrap(true);
    // Plain text, so that a label containing markup characters is shown as written.
    Avis->setTextFormat(Qt::PlainText);
    Avis->setStyleSheet(QStringLiteral(
        "QLabel { background-color: #fff3c4; color: #3d3000; border: 1px solid #d9b54a; padding: 3px; }"));
    Avis->hide();
    msEdit = new ZoneRecette(this);
    msEdit->setObjectName(QStringLiteral("msEdit"));
    msEdit->setAcceptRichText(false);  // the clipboard carries plain text only
    // The box's own undo is off because the history of RTF entries replaces it; with both, two
    // histories would disagree.
    msEdit->setUndoRedoEnabled(false);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(tlbar);
    l->addWidget(Avis);
    l->addWidget(msEdit);

    m_Undo.push_back(QByteArray());  // the empty document the control starts with
    // Paste starts disabled as well; New, Cut and Copy enable it.
    Active({"Cut", "Copy", "Undo", "Redo", "Paste", "Save"}, false);

    // The language name must match exactly; any other name leaves the fallback row in place.
    const Variantes* v = &kVariantes[std::size(kVariantes) - 1];
    for (const Variantes& x : kVariantes)
        if (x.langue && gLangue == QLatin1String(x.langue)) {
            v = &x;
            break;
        }
    const char* groupes[4][3] = {{"Bold", "Gras", "Negrita"},
                                 {"Italic", "Cursiva", nullptr},
                                 {"Underline", "Souligne", nullptr},
                                 {"Back", "Fond", "Fondo"}};
    const char* montres[4] = {v->gras, v->italique, v->souligne, v->fond};
    // In each group only the variant named by the language row is shown. The hidden ones still
    // exist, so Bouton finds them too.
    for (int g = 0; g < 4; ++g)
        for (const char* cle : groupes[g])
            if (cle)
                Bouton(QLatin1String(cle))->setVisible(qstrcmp(cle, montres[g]) == 0);
    // The tip number is part of the label's name: "1422" reads MSEdit1422tip. An entry without a
    // number keeps the tooltip set when it was created.
    for (const BoutonDef& b : kBoutons)
        if (b.cle && b.tip)
            Bouton(QLatin1String(b.cle))
                ->setToolTip(Lire_Lang(QStringLiteral("MSEdit%1tip").arg(QLatin1String(b.tip))));

    QTextCharFormat f;
    f.setFontPointSize(m_DefFontSize);
    f.setFontFamilies({m_DefFontName});
    // The text is read as 64 bits and then narrowed, so a colour above 2147483647 keeps its bit
    // pattern: 2147483653 becomes -2147483643, the same 0x80000005.
    f.setForeground(print::ColorFromLong(int32_t(m_DefColor.toLongLong())));
    msEdit->setCurrentCharFormat(f);
    msEdit->document()->setDefaultFont(QFont(m_DefFontName, m_DefFontSize));
    SetBackColor(print::ColorFromLong(int32_t(m_BackColor.toLongLong())));
    strFormTrt = section;

    // Connected after the set-up, so that setting the default font and format neither adds a
    // history entry nor enables Save.
    connect(msEdit, &QTextEdit::textChanged, this, &msEditor::msEdit_Change);
    // Two filters are needed: keys reach the text box, but mouse events go to its viewport.
    msEdit->installEventFilter(this);
    msEdit->viewport()->installEventFilter(this);
}

// Finds an action by its object name, among the toolbar's children. An unknown name gives a null
// pointer, which callers here use unchecked, so pass only keys from kBoutons.
QAction* msEditor::Bouton(const QString& cle) const
{
    return tlbar->findChild<QAction*>(cle);
}

void msEditor::Active(std::initializer_list<const char*> cles, bool on)
{
    for (const char* c : cles)
        Bouton(QLatin1String(c))->setEnabled(on);
}

void msEditor::ButtonClick(const QString& cle)
{
    using Commande = void (msEditor::*)();
    // The language variants of a button lead to the same command. A key that is not listed does
    // nothing.
    static const std::pair<const char*, Commande> table[] = {
        {"Save", &msEditor::SaveNow},
        {"New", &msEditor::DoNew},
        {"Open", &msEditor::msOpen},
        {"Cut", &msEditor::DoCut},
        {"Copy", &msEditor::DoCopy},
        {"Paste", &msEditor::DoPaste},
        {"Undo", &msEditor::DoUndo},
        {"Redo", &msEditor::DoRedo},
        {"Color", &msEditor::DoColor},
        {"Font", &msEditor::DoFont},
        {"StrikeThru", &msEditor::DoStrikeThru},
        {"Underline", &msEditor::DoUnderline},
        {"Souligne", &msEditor::DoUnderline},
        {"Italic", &msEditor::DoItalic},
        {"Cursiva", &msEditor::DoItalic},
        {"Bold", &msEditor::DoBold},
        {"Gras", &msEditor::DoBold},
        {"Negrita", &msEditor::DoBold},
        {"Left", &msEditor::DoLeft},
        {"Center", &msEditor::DoCenter},
        {"Right", &msEditor::DoRight},
        {"IncreaseIndent", &msEditor::DoIncreaseIndent},
        {"DecreaseIndent", &msEditor::DoDecreaseIndent},
        {"Back", &msEditor::DoBackColor},
        {"Fond", &msEditor::DoBackColor},
        {"Fondo", &msEditor::DoBackColor},
    };
    for (const auto& [k, commande] : table)
        if (cle == QLatin1String(k)) {
            (this->*commande)();
            return;
        }
}

// ---- undo ----------------------------------------------------------------

void msEditor::msEdit_Change()
{
    // Charge also comes here during an undo or redo. The entry then exists already, so the history
    // is left alone and only the saved state changes.
    if (!m_Restoring) {
        // A change after an undo drops the changes that were undone.
        while (int(m_Undo.size()) > m_UndoIndex + 1) {
            // With five entries and the index at 2, the last two go; the new state is then added
            // as entry 3. The running total of compressed bytes must follow each removal and
            // addition, since the limit below relies on it.
            m_memoire -= m_Undo.back().size();
            m_Undo.pop_back();
        }
        // Each change stores the whole document, not a difference. Afterwards the index points at
        // the last entry.
        m_Undo.push_back(Compresse(*msEdit->document()));
        m_memoire += m_Undo.back().size();
        ++m_UndoIndex;
        // The oldest changes go first.
        while (m_UndoIndex > 0 &&
               (int(m_Undo.size()) > kMaxAnnulations + 1 || m_memoire > kMemoireAnnulations)) {
            // Removing the first entry shifts the others down, so the index moves with them. The
            // limit is one more than the number of undos, because going back n times needs n + 1
            // states. The loop stops at index 0, so the current state is kept even if it alone
            // exceeds the memory limit.
            m_memoire -= m_Undo.front().size();
            m_Undo.pop_front();
            --m_UndoIndex;
        }
        SuitLesBouts();
    }
    // This also applies to an undo or redo, since the text then differs from what was last saved.
    m_Saved = false;
    Bouton(QStringLiteral("Save"))->setEnabled(true);
}

// Undo needs an entry before the index and Redo one after it. At index 2 of three entries, Undo is
// on and Redo is off. Call it after a change to the history or the index.
void msEditor::SuitLesBouts()
{
    Bouton(QStringLiteral("Undo"))->setEnabled(m_UndoIndex > 0);
    Bouton(QStringLiteral("Redo"))->setEnabled(m_UndoIndex + 1 < int(m_Undo.size()));
}

// Loads one history entry. The index is not checked here: Undo and Redo do that first.
void msEditor::Restaure(int index)
{
    // Must be set before Charge, which calls msEdit_Change. Without it, an undo would discard the
    // entries ahead and record itself as a new change, leaving nothing to redo.
    m_Restoring = true;
    m_UndoIndex = index;
    const QByteArray rtf = qUncompress(m_Undo[size_t(index)]);
    Charge(rtf);
    m_Restoring = false;
    SuitLesBouts();
}

// Replaces the document and returns what the reader left out, without touching the notice or the
// cursor. Restaure uses it directly, while a newly loaded text goes through ChargeEtSignale.
richtext::Omissions msEditor::Charge(const QByteArray& octets)
{
    richtext::Omissions omis;
    {
        // The reader may alter the document in many steps. Without the blocker, each textChanged
        // would put a half-loaded document in the history.
        const QSignalBlocker bloque(msEdit);
        omis = richtext::RtfVersDocument(octets, *msEdit->document());
    }
    msEdit_Change();  // one change, however the load went
    return omis;
}

namespace {

// "2 pictures, 1 object": the kinds left out, with their numbers.
QString Denombre(const richtext::Omissions& omis)
{
    QStringList parts;
    const struct {
        int n;
        const char* un;
        const char* plusieurs;
    } sortes[] = {{omis.images, "MSEdit1464lab", "MSEdit1466lab"},
                  {omis.objets, "MSEdit1468lab", "MSEdit1470lab"},
                  {omis.entetes, "MSEdit1472lab", "MSEdit1474lab"},
                  {omis.commentaires, "MSEdit1476lab", "MSEdit1478lab"}};
    // Kinds with a count of zero are left out, and a count of 1 takes the singular label. Two
    // images and one object thus use MSEdit1466lab and MSEdit1468lab.
    for (const auto& s : sortes)
        if (s.n > 0)
            parts << Lire_Lang(QLatin1String(s.n == 1 ? s.un : s.plusieurs),
                               {{QStringLiteral("|1"), QString::number(s.n)}});
    return parts.join(QStringLiteral(", "));
}

}  // namespace

// Loads a text from outside and tells the user what is missing from it. Opening a file, reading
// the properties and setting TextRTF all come here.
void msEditor::ChargeEtSignale(const QByteArray& octets)
{
    const richtext::Omissions omis = Charge(octets);
    // A document opened is read from its start.
    msEdit->moveCursor(QTextCursor::Start);
    if (omis.vide()) {
        // A notice from the previous document would be wrong for this one, so it is removed when
        // nothing was left out.
        Avis->hide();
        Avis->clear();
        return;
    }
    // The caller's section is kept across the label lookups.
    const QString section = strFormTrt;
    Avis->setText(Lire_Lang(QStringLiteral("MSEdit1462lab"), {{QStringLiteral("|1"), Denombre(omis)}}));
    strFormTrt = section;
    Avis->show();
}

void msEditor::Undo()
{
    if (m_UndoIndex > 0)
        Restaure(m_UndoIndex - 1);
}

void msEditor::Redo()
{
    if (m_UndoIndex + 1 < int(m_Undo.size()))
        Restaure(m_UndoIndex + 1);
}

void msEditor::DoUndo()
{
    Undo();
}

void msEditor::DoRedo()
{
    Redo();
}

// ---- commands --------------------------------------------------------------

void msEditor::DoNew()
{
    Active({"Cut", "Copy", "Paste", "Save"}, true);
    // Clearing the box signals a change, so the empty document joins the history and New can be
    // undone.
    msEdit->clear();
    // The notice described the text just removed.
    Avis->hide();
    SuitLesBouts();
}

void msEditor::DoCut()
{
    QTextCursor c = msEdit->textCursor();
    ui::ClipboardClear();
    // The text is taken before the removal, which would leave the selection empty. Going through
    // the fragment gives ordinary line ends, where the cursor's selectedText would give Unicode
    // paragraph separators.
    ui::ClipboardSetText(c.selection().toPlainText());
    c.removeSelectedText();
    Active({"Paste"}, true);
}

void msEditor::DoCopy()
{
    ui::ClipboardClear();
    ui::ClipboardSetText(msEdit->textCursor().selection().toPlainText());
    Active({"Paste"}, true);
}

void msEditor::DoPaste()
{
    // Inserting replaces the selection, and the new text takes the format at the cursor.
    msEdit->textCursor().insertText(ui::ClipboardText());
    Active({"Save"}, true);
}

void msEditor::Bascule(bool& membre, const QString& bouton,
                       const std::function<void(QTextCharFormat&, bool)>& regle)
{
    // The direction comes from the member, which SetButtons refreshes from the selection. A
    // half-bold selection reads as not bold, so one click makes all of it bold and the next makes
    // it normal.
    membre = !membre;
    QTextCharFormat f;
    regle(f, membre);
    // The format holds only the property set by the rule, so merging it leaves font, colour and
    // the other styles as they are.
    msEdit->mergeCurrentCharFormat(f);
    Bouton(bouton)->setChecked(membre);
}

namespace {
// The variant of a toggle shown for the language.
QString Visible(const msEditor& e, std::initializer_list<const char*> cles)
{
    // This reads the action's own visible flag, set in the constructor from the language row. The
    // first name is the fallback if none is visible.
    for (const char* c : cles)
        if (e.Bouton(QLatin1String(c))->isVisible())
            return QLatin1String(c);
    return QLatin1String(*cles.begin());
}
}  // namespace

void msEditor::DoBold()
{
    Bascule(m_Bold, Visible(*this, {"Bold", "Gras", "Negrita"}),
            [](QTextCharFormat& f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
}

void msEditor::DoItalic()
{
    Bascule(m_Italic, Visible(*this, {"Italic", "Cursiva"}),
            [](QTextCharFormat& f, bool on) { f.setFontItalic(on); });
}

void msEditor::DoUnderline()
{
    Bascule(m_Underline, Visible(*this, {"Underline", "Souligne"}),
            [](QTextCharFormat& f, bool on) { f.setFontUnderline(on); });
}

void msEditor::DoStrikeThru()
{
    Bascule(m_StrikeThru, QStringLiteral("StrikeThru"),
            [](QTextCharFormat& f, bool on) { f.setFontStrikeOut(on); });
}

// The three buttons are not an exclusive group, so all are set by hand. A click on the one already
// pressed would release it; this presses it again.
void msEditor::Alignement(Qt::Alignment a)
{
    msEdit->setAlignment(a);
    Bouton(QStringLiteral("Left"))->setChecked(a == Qt::AlignLeft);
    Bouton(QStringLiteral("Center"))->setChecked(a == Qt::AlignHCenter);
    Bouton(QStringLiteral("Right"))->setChecked(a == Qt::AlignRight);
}

void msEditor::DoLeft()
{
    Alignement(Qt::AlignLeft);
}
void msEditor::DoCenter()
{
    Alignement(Qt::AlignHCenter);
}
void msEditor::DoRight()
{
    Alignement(Qt::AlignRight);
}

void msEditor::Retrait(int twips)
{
    QTextCursor c = msEdit->textCursor();
    // Grouping the paragraphs makes one change signal, hence one history entry, however many are
    // indented.
    c.beginEditBlock();
    ParBloc(c, [twips](const QTextBlock& b) {
        QTextCursor bc(b);
        // Starts from the paragraph's own format because setBlockFormat replaces all of it:
        // alignment and tab stops would otherwise be lost. The shift is in twips, 15 to a pixel:
        // -300 takes off 20 pixels, and a margin of 15 stops at 0.
        QTextBlockFormat f = b.blockFormat();
        // Never left of the margin.
        f.setLeftMargin(std::max(0.0, f.leftMargin() + twips / richtext::kTwipsParPixel));
        bc.setBlockFormat(f);
    });
    c.endEditBlock();
}

void msEditor::DoIncreaseIndent()
{
    Retrait(m_Indent);
}
void msEditor::DoDecreaseIndent()
{
    Retrait(-m_Indent);
}

void msEditor::DoColor()
{
    const QColor c = ui::ChooseColor(msEdit->textColor());
    // An invalid colour means that none was chosen, and the text stays as it is.
    if (!c.isValid())
        return;
    QTextCharFormat f;
    f.setForeground(c);
    msEdit->mergeCurrentCharFormat(f);
}

void msEditor::DoFont()
{
    const std::optional<QFont> choisie = ui::ChooseFont(msEdit->currentFont());
    if (!choisie)
        return;
    QTextCharFormat f;
    f.setFontFamilies({choisie->family()});
    // A font sized in pixels has a point size of -1; the text then keeps its present size.
    if (choisie->pointSizeF() > 0)
        f.setFontPointSize(choisie->pointSizeF());
    f.setFontWeight(choisie->bold() ? QFont::Bold : QFont::Normal);
    f.setFontItalic(choisie->italic());
    f.setFontStrikeOut(choisie->strikeOut());
    f.setFontUnderline(choisie->underline());
    msEdit->mergeCurrentCharFormat(f);
}

void msEditor::DoBackColor()
{
    // This colours the whole box, not the selected text.
    const QColor c = ui::ChooseColor(BackColor());
    if (!c.isValid())
        return;
    SetBackColor(c);
    // Stored under the name that the constructor reads, so the next editor opens with this colour.
    // The open record set is queried again only after the save, so that it can see the new value.
    Setting_Save(gSetting, QStringLiteral("EditBGC"), QString::number(print::LongFromColor(c)));
    if (gEtatSetting.Ouvert != 0)
        gEtatSetting.Rs->Requery();
}

void msEditor::SaveNow()
{
    // Nothing to write since the last successful save; a later change clears the flag in
    // msEdit_Change.
    if (m_Saved)
        return;
    QString chemin =
        ui::GetSaveFileName(QString(), m_dernierFichier, QStringLiteral("Editor Documents (*.rtf)"));
    if (chemin.isEmpty())
        return;
    // A name typed without the extension gets it, so that Open shows the file.
    if (!chemin.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive))
        chemin += QStringLiteral(".rtf");
    // Remembered before writing, so the dialog proposes this name again even if the write fails.
    m_dernierFichier = chemin;
    // A non-empty result is the error message. The document then stays marked as unsaved and can
    // be saved again.
    if (const QString erreur = EcritFichierEntier(chemin, TextRTF()); !erreur.isEmpty()) {
        ui::MsgBox(erreur, ui::vbOKOnly, TitreMessage());
        return;
    }
    m_Saved = true;
}

// Brings the toggles and alignment buttons in line with the selection, reading formats without
// changing the text.
void msEditor::SetButtons()
{
    const QTextCursor c = msEdit->textCursor();
    const struct {
        bool* membre;
        QString bouton;
        std::function<bool(const QTextCharFormat&)> test;
    } bascules[] = {
        {&m_Bold, Visible(*this, {"Bold", "Gras", "Negrita"}),
         [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::DemiBold; }},
        {&m_Italic, Visible(*this, {"Italic", "Cursiva"}),
         [](const QTextCharFormat& f) { return f.fontItalic(); }},
        {&m_Underline, Visible(*this, {"Underline", "Souligne"}),
         [](const QTextCharFormat& f) { return f.fontUnderline(); }},
        {&m_StrikeThru, QStringLiteral("StrikeThru"),
         [](const QTextCharFormat& f) { return f.fontStrikeOut(); }},
    };
    // The members are updated along with the check marks, because Bascule inverts the member at
    // the next click. A style counts as on only if the whole selection has it.
    for (const auto& b : bascules) {
        *b.membre = Partout(c, b.test);
        Bouton(b.bouton)->setChecked(*b.membre);
    }
    // Both start true and each paragraph touched can only turn them off, so one that differs is
    // enough.
    bool gauche = true, droite = true;
    ParBloc(c, [&](const QTextBlock& b) {
        const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        gauche = gauche && (a == Qt::AlignLeft || a == Qt::AlignLeading || a == 0);
        droite = droite && (a == Qt::AlignRight || a == Qt::AlignTrailing);
    });
    Bouton(QStringLiteral("Left"))->setChecked(gauche);
    // Center is pressed whenever neither side holds for all the paragraphs, which includes a
    // selection mixing left and right.
    Bouton(QStringLiteral("Center"))->setChecked(!gauche && !droite);
    Bouton(QStringLiteral("Right"))->setChecked(droite);
}

void msEditor::Selection()
{
    const bool choix = msEdit->textCursor().hasSelection();
    Active({"Copy", "Cut"}, choix);
    SetButtons();
}

// Runs on release, when the key or the mouse has finished shaping the selection. The event is
// passed on to the base class, so the text box still handles it.
bool msEditor::eventFilter(QObject* o, QEvent* e)
{
    if ((o == msEdit && e->type() == QEvent::KeyRelease) ||
        (o == msEdit->viewport() && e->type() == QEvent::MouseButtonRelease))
        Selection();
    return QWidget::eventFilter(o, e);
}

void msEditor::msOpen()
{
    const QString chemin =
        ui::GetOpenFileName(QString(), m_dernierFichier, QStringLiteral("Text Documents (*.txt *.rtf)"));
    if (chemin.isEmpty())
        return;
    m_dernierFichier = chemin;
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) {
        ui::MsgBox(f.errorString(), ui::vbOKOnly, TitreMessage());
        return;
    }
    const QByteArray octets = f.readAll();
    // Neither RTF nor one-byte text holds zero bytes, while pictures and UTF-16 text usually do.
    // The test comes before the load, so a refused file leaves document and history untouched.
    if (octets.contains('\0')) {
        // Not a text: nothing of the recipe is replaced.
        const QString section = strFormTrt;
        ui::MsgBox(Lire_Lang(QStringLiteral("MSEdit1460mes")), ui::vbOKOnly, TitreMessage());
        strFormTrt = section;
        return;
    }
    ChargeEtSignale(octets);
    // Must follow the load, since msEdit_Change has just enabled Save. Cut and Copy wait for a
    // selection.
    Active({"Cut", "Copy", "Paste", "Save"}, false);
    SuitLesBouts();
}

// ---- properties and saved settings ----------------------------------------

void msEditor::InitProperties()
{
    // These values match the defaults that ReadProperties and WriteProperties use for the same
    // properties.
    m_Enabled = true;
    m_ForeColor = 0;
    m_FontUnderline = m_FontStrikethru = false;
    m_FontSize = 0;
    m_FontName.clear();
    m_FontItalic = m_FontBold = false;
    m_TextRTF = QStringLiteral("0");
    m_mDataField = QStringLiteral("0");
}

// Restores the properties, then loads the recipe from gFicRecette. False means only that this file
// could not be opened: the properties have been applied by then.
bool msEditor::ReadProperties(const SacProprietes& sac)
{
    msEdit->setFrameShape(sac.Lit(QStringLiteral("BorderStyle"), 1).toInt() ? QFrame::StyledPanel
                                                                            : QFrame::NoFrame);
    setEnabled(sac.Lit(QStringLiteral("Enabled"), true).toBool());
    m_ForeColor = sac.Lit(QStringLiteral("ForeColor"), 0).toInt();
    m_FontUnderline = sac.Lit(QStringLiteral("FontUnderline"), false).toBool();
    m_FontStrikethru = sac.Lit(QStringLiteral("FontStrikethru"), false).toBool();
    m_FontSize = sac.Lit(QStringLiteral("FontSize"), 0).toFloat();
    m_FontName = sac.Lit(QStringLiteral("FontName"), QString()).toString();
    m_FontItalic = sac.Lit(QStringLiteral("FontItalic"), false).toBool();
    m_FontBold = sac.Lit(QStringLiteral("FontBold"), false).toBool();
    if (sac.Contient(QStringLiteral("Font")))
        msEdit->setFont(sac.Lit(QStringLiteral("Font"), QFont()).value<QFont>());
    msEdit->document()->setDefaultFont(msEdit->font());
    {
        // The saved text is set silently, so it neither enters the history nor enables Save. The
        // recipe file replaces it below if it opens.
        const QSignalBlocker bloque(msEdit);
        msEdit->setPlainText(sac.Lit(QStringLiteral("Text"), QString()).toString());
    }
    m_TextRTF = sac.Lit(QStringLiteral("TextRTF"), QStringLiteral("0")).toString();
    m_mDataField = sac.Lit(QStringLiteral("mDataField"), QStringLiteral("0")).toString();
    m_maxLength = sac.Lit(QStringLiteral("MaxLength"), 0).toInt();
    Bouton(QStringLiteral("Open"))->setVisible(sac.Lit(QStringLiteral("Open_Visible"), true).toBool());
    Bouton(QStringLiteral("Save"))->setVisible(sac.Lit(QStringLiteral("Save_Visible"), true).toBool());
    Bouton(QStringLiteral("New"))->setVisible(sac.Lit(QStringLiteral("New_Visible"), true).toBool());

    QFile f(gFicRecette);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    ChargeEtSignale(f.readAll());
    return true;
}

// The third argument is the property's default. For the names that ReadProperties also reads, the
// two defaults must stay equal, or a property left at its default could come back changed.
void msEditor::WriteProperties(SacProprietes& sac) const
{
    sac.Ecrit(QStringLiteral("BackColor"), print::LongFromColor(BackColor()), int32_t(0x80000005));
    sac.Ecrit(QStringLiteral("BorderStyle"), BorderStyle(), 1);
    sac.Ecrit(QStringLiteral("Enabled"), m_Enabled, true);
    sac.Ecrit(QStringLiteral("ForeColor"), m_ForeColor, 0);
    sac.Ecrit(QStringLiteral("FontUnderline"), m_FontUnderline, false);
    sac.Ecrit(QStringLiteral("FontStrikethru"), m_FontStrikethru, false);
    sac.Ecrit(QStringLiteral("FontSize"), m_FontSize, 0.0f);
    sac.Ecrit(QStringLiteral("FontName"), m_FontName, QString());
    sac.Ecrit(QStringLiteral("FontItalic"), m_FontItalic, false);
    sac.Ecrit(QStringLiteral("FontBold"), m_FontBold, false);
    sac.Ecrit(QStringLiteral("Font"), msEdit->font(), QFont());
    sac.Ecrit(QStringLiteral("Text"), Text(), QString());
    sac.Ecrit(QStringLiteral("TextRTF"), m_TextRTF, QStringLiteral("0"));
    sac.Ecrit(QStringLiteral("mDataSource"), QVariant(), QVariant());
    sac.Ecrit(QStringLiteral("mDataField"), m_mDataField, QStringLiteral("0"));
    sac.Ecrit(QStringLiteral("MaxLength"), m_maxLength, 0);
    sac.Ecrit(QStringLiteral("Open_Visible"), Open_Visible(), true);
    sac.Ecrit(QStringLiteral("Save_Visible"), Save_Visible(), true);
    sac.Ecrit(QStringLiteral("New_Visible"), New_Visible(), true);
}

// The counterpart of the load at the end of ReadProperties. Returns the error text, empty when the
// file was written, as SaveNow also reads it.
QString msEditor::Terminate()
{
    return EcritFichierEntier(gFicRecette, TextRTF());
}

QColor msEditor::BackColor() const
{
    // Read from the palette in use, so it is the colour shown and not the stored setting.
    return msEdit->palette().color(QPalette::Base);
}

void msEditor::SetBackColor(const QColor& c)
{
    ui::FondPropre(msEdit, c);
    emit PropertyChanged(QStringLiteral("BackColor"));
}

// Only frame or no frame is told apart: a style set to 2 reads back as 1.
int msEditor::BorderStyle() const
{
    return msEdit->frameShape() == QFrame::NoFrame ? 0 : 1;
}

void msEditor::SetBorderStyle(int style)
{
    msEdit->setFrameShape(style ? QFrame::StyledPanel : QFrame::NoFrame);
    emit PropertyChanged(QStringLiteral("BorderStyle"));
}

void msEditor::SetEnabled(bool on)
{
    setEnabled(on);
    emit PropertyChanged(QStringLiteral("Enabled"));
}

// Writes a setter that stores the value and announces the property by its own name, even when the
// value is unchanged. It does not touch the text: the font styles here are separate from those the
// toolbar toggles.
#define PROPRIETE_MEMBRE(Nom, Type, membre)                                                                  \
    void msEditor::Set##Nom(Type v)                                                                          \
    {                                                                                                        \
        membre = v;                                                                                          \
        emit PropertyChanged(QStringLiteral(#Nom));                                                          \
    }
PROPRIETE_MEMBRE(ForeColor, int32_t, m_ForeColor)
PROPRIETE_MEMBRE(FontUnderline, bool, m_FontUnderline)
PROPRIETE_MEMBRE(FontStrikethru, bool, m_FontStrikethru)
PROPRIETE_MEMBRE(FontSize, float, m_FontSize)
PROPRIETE_MEMBRE(FontName, const QString&, m_FontName)
PROPRIETE_MEMBRE(FontItalic, bool, m_FontItalic)
PROPRIETE_MEMBRE(FontBold, bool, m_FontBold)
PROPRIETE_MEMBRE(MaxLength, int, m_maxLength)
#undef PROPRIETE_MEMBRE

QFont msEditor::Font() const
{
    return msEdit->font();
}

void msEditor::SetFont(const QFont& f)
{
    msEdit->setFont(f);
    emit PropertyChanged(QStringLiteral("Font"));
}

QString msEditor::Text() const
{
    return msEdit->toPlainText();
}

void msEditor::SetText(const QString& t)
{
    // Signals are not blocked here, unlike in ReadProperties, so the new text becomes a history
    // entry that can be undone.
    msEdit->setPlainText(t);
    emit PropertyChanged(QStringLiteral("Text"));
}

// Built from the document at each call. The member m_TextRTF is a separate saved property and
// plays no part in it.
QByteArray msEditor::TextRTF() const
{
    return richtext::DocumentVersRtf(*msEdit->document());
}

// Bytes that are not RTF load as plain text. The load counts as one change in the history and
// refreshes the notice.
void msEditor::SetTextRTF(const QByteArray& rtf)
{
    ChargeEtSignale(rtf);
    emit PropertyChanged(QStringLiteral("TextRTF"));
}

void msEditor::SetmDataField(const QString& name)
{
    m_mDataField = name;
    m_dataField = name;
    emit PropertyChanged(QStringLiteral("mDataField"));
}

bool msEditor::Open_Visible() const
{
    // This is the action's own flag, so it stays true while the editor itself is hidden.
    return Bouton(QStringLiteral("Open"))->isVisible();
}
void msEditor::SetOpen_Visible(bool on)
{
    Bouton(QStringLiteral("Open"))->setVisible(on);
    emit PropertyChanged(QStringLiteral("Open_Visible"));
}
bool msEditor::Save_Visible() const
{
    return Bouton(QStringLiteral("Save"))->isVisible();
}
void msEditor::SetSave_Visible(bool on)
{
    Bouton(QStringLiteral("Save"))->setVisible(on);
    emit PropertyChanged(QStringLiteral("Save_Visible"));
}
bool msEditor::New_Visible() const
{
    return Bouton(QStringLiteral("New"))->isVisible();
}
void msEditor::SetNew_Visible(bool on)
{
    Bouton(QStringLiteral("New"))->setVisible(on);
    emit PropertyChanged(QStringLiteral("New_Visible"));
}
