#pragma once
// Texts shown to the user: the language files and the resource table.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>

using Paire = std::pair<QString, QString>;

// Text of a key ("Fvadu110650mes", or "0650mes" in the current section), with
// each placeholder of the pairs ("|1", value) replaced in order.
QString Lire_Lang(const QString& cle, std::initializer_list<Paire> paires = {});
// The same, the current section kept: a text of another section read on the
// way, the caller's own keys still found in its section.
QString Lire_LangAilleurs(const QString& cle, std::initializer_list<Paire> paires = {});
// Resource text of an id; " " when the table has none.
QString LireRes(int16_t id, std::initializer_list<Paire> paires = {});
// English name of a Windows language id; "" when unknown.
QString NomLangue(int16_t id);
// Index 1..8 of the chosen language in the resource table (3, English, by default).
int IndiceLangueRes();
// Two-letter code of the chosen language ("en" by default).
QString CodeLangue();
// The colon after a label, as the language of the texts writes it (" :" in French, ":" elsewhere).
QString DeuxPoints();
// Whether a count takes the singular in the language of the texts: one, and
// zero too in French ("0 ligne", but "0 rows", "0 filas").
bool CompteAuSingulier(qint64 n);

// A text of kind "boo": "True" (any case) or a non-zero number.
bool LangBool(const QString& texte);

// Missing keys are reported once the splash window has loaded.
extern bool gRapportCleManquante;

// Whether a language file holds texts: at least half as many texts of the
// main window as the fullest language file of its folder.
bool FichierLangueUtilisable(const QString& chemin);
// Tells once that a language file is missing or empty (in the resource
// table's words, with its path); its missing keys are then not reported one
// by one.
void SignaleFichierLangue(const QString& chemin);

// The language file of a language in the program folder (gRepAppli).
QString FichierDeLangue(const QString& langue);
// The language of the user's choice, or, when its file in the program folder
// gives no text (missing or empty), English or another language installed there.
QString LangueDisponible(const QString& langue);

// A text of what the program says without a window (the command line, the
// copy), key by key: the English one stands in for a key the language file
// does not give, or when there is none.
struct TexteAnglais {
    const char* cle;  // "0100mes"
    const char* texte;
};
// The English text of a key of the table; "" when it has none.
QString TexteDuTableau(const QString& cle, std::span<const TexteAnglais> anglais);
// The text of a key of a section in the language of the texts (gFicLang),
// its placeholders left in; else, without a word of the key missing, the
// English text of the table.
QString TexteOuAnglais(const QString& section, const QString& cle, std::span<const TexteAnglais> anglais);

// Replaces the placeholders in order, never searching inserted text again.
QString RemplacePaires(QString texte, std::initializer_list<Paire> paires);
