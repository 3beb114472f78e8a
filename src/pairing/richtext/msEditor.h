#pragma once
// The recipe editor control: a toolbar over a rich-text box, with character
// toggles, colours, fonts, alignment, indents, plain-text clipboard, a
// snapshot undo, saving to and opening from files, and the recipe work file.
#include <QtCore/QHash>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>
#include <deque>
#include <functional>

class QAction;
class QLabel;
class QTextCharFormat;
class QTextEdit;
class QToolBar;

namespace richtext {
struct Omissions;
}

// The recipe work file, in the private work folder.
extern QString gFicRecette;
QString CheminRecette();

// Saved settings of a control: names compare without regard to case.
class SacProprietes {
public:
    QVariant Lit(const QString& nom, const QVariant& defaut) const
    {
        return m_valeurs.value(nom.toLower(), defaut);
    }
    // A value equal to its default is not kept.
    void Ecrit(const QString& nom, const QVariant& valeur, const QVariant& defaut)
    {
        if (valeur == defaut)
            m_valeurs.remove(nom.toLower());
        else
            m_valeurs.insert(nom.toLower(), valeur);
    }
    bool Contient(const QString& nom) const { return m_valeurs.contains(nom.toLower()); }

private:
    QHash<QString, QVariant> m_valeurs;
};

class msEditor : public QWidget {
    Q_OBJECT
public:
    // Most changes kept by the undo, and the memory they may take.
    static constexpr int kMaxAnnulations = 1000;
    static constexpr qsizetype kMemoireAnnulations = 48 * 1024 * 1024;

    explicit msEditor(QWidget* parent = nullptr);  // Initialize

    QToolBar* tlbar = nullptr;
    // Says, above the text, what a document loaded held that the editor cannot show.
    QLabel* Avis = nullptr;
    QTextEdit* msEdit = nullptr;
    // The toolbar button of a key ("Bold", "Gras", "Save"...).
    QAction* Bouton(const QString& cle) const;

    void SaveNow();
    void SetButtons();
    void Undo();
    void Redo();
    void msOpen();

    void InitProperties();
    // Applies the saved settings, then loads the work file; false when it cannot be read.
    bool ReadProperties(const SacProprietes& sac);
    void WriteProperties(SacProprietes& sac) const;
    // Writes the document to the work file: the error's description, empty on success.
    QString Terminate();

    // Properties; each write ends with PropertyChanged(its name).
    QColor BackColor() const;
    void SetBackColor(const QColor& c);
    int BorderStyle() const;
    void SetBorderStyle(int style);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool on);
    int32_t ForeColor() const { return m_ForeColor; }
    void SetForeColor(int32_t c);
    bool FontUnderline() const { return m_FontUnderline; }
    void SetFontUnderline(bool on);
    bool FontStrikethru() const { return m_FontStrikethru; }
    void SetFontStrikethru(bool on);
    float FontSize() const { return m_FontSize; }
    void SetFontSize(float size);
    QString FontName() const { return m_FontName; }
    void SetFontName(const QString& name);
    bool FontItalic() const { return m_FontItalic; }
    void SetFontItalic(bool on);
    bool FontBold() const { return m_FontBold; }
    void SetFontBold(bool on);
    QFont Font() const;
    void SetFont(const QFont& f);
    QString Text() const;
    void SetText(const QString& t);
    QByteArray TextRTF() const;
    void SetTextRTF(const QByteArray& rtf);
    QString mDataField() const { return m_dataField; }
    void SetmDataField(const QString& name);
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int n);
    bool Open_Visible() const;
    void SetOpen_Visible(bool on);
    bool Save_Visible() const;
    void SetSave_Visible(bool on);
    bool New_Visible() const;
    void SetNew_Visible(bool on);

    // State shared by the commands.
    bool m_Bold = false, m_Italic = false, m_Underline = false, m_StrikeThru = false;
    QString m_DefFontName = QStringLiteral("Tahoma");
    int16_t m_DefFontSize = 10;
    QString m_DefColor = QStringLiteral("0");
    QString m_BackColor;
    bool m_DefBold = false, m_DefItalic = false, m_DefUnderline = false, m_DefStrikeThru = false;
    int16_t m_Indent = 500;
    bool m_Saved = false;
    bool m_Restoring = false;
    int m_UndoIndex = 0;
    // Snapshots of the document, compressed; the first is the oldest kept.
    std::deque<QByteArray> m_Undo;

    QString m_mDataField = QStringLiteral("0");
    bool m_Enabled = false;
    int32_t m_ForeColor = 0;
    bool m_FontUnderline = false, m_FontStrikethru = false;
    float m_FontSize = 0;
    QString m_FontName;
    bool m_FontItalic = false, m_FontBold = false;
    QString m_TextRTF = QStringLiteral("0");

signals:
    void PropertyChanged(const QString& name);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void ButtonClick(const QString& cle);
    void msEdit_Change();
    void Selection();
    void DoNew();
    void DoCut();
    void DoCopy();
    void DoPaste();
    void DoUndo();
    void DoRedo();
    void DoBold();
    void DoItalic();
    void DoUnderline();
    void DoStrikeThru();
    void DoColor();
    void DoFont();
    void DoBackColor();
    void DoLeft();
    void DoCenter();
    void DoRight();
    void DoIncreaseIndent();
    void DoDecreaseIndent();
    void Retrait(int twips);
    void Alignement(Qt::Alignment a);
    void Bascule(bool& membre, const QString& bouton,
                 const std::function<void(QTextCharFormat&, bool)>& regle);
    void Restaure(int index);
    // Replaces the document: RTF, or plain text; what it left out.
    richtext::Omissions Charge(const QByteArray& octets);
    // Loads a document from outside (work file, opened file, property) and says what it left out.
    void ChargeEtSignale(const QByteArray& octets);
    void SuitLesBouts();
    void Active(std::initializer_list<const char*> cles, bool on);
    qsizetype m_memoire = 0;
    QString m_dernierFichier;
    QString m_dataField;
    int m_maxLength = 0;
};
