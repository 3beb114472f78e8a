#pragma once
// The copy of a cellar between a file and the run's throwaway PostgreSQL
// server: the fixture of its tests (test_copie*.cpp) and what they read of
// a cellar.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <fcntl.h>
#include <map>
#include <unistd.h>

#include "DbSupport.h"
#include "MotsDePasseServeur.h"
#include "ServeurPg.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/Sauvegarde.h"
#include "db/Schema.h"
#include "db/cellar/Copie.h"
#include "db/cellar/Ouverture.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/pg/CellarLock.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/Login.h"
#include "platform/adodb/pg/Roles.h"
#include "platform/adodb/pg/Schema.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"

namespace copietest {

using Issue = ResultatCopie::Issue;

// Every row of every table of a cellar file, each value with its kind, by table.
inline std::map<QString, QStringList> Contenu(const QString& fichier)
{
    adodb::Connection c;
    c.Open(fichier);
    std::map<QString, QStringList> tables;
    for (const db::TableDef& t : db::tableDefs()) {
        if (t.frontTable)
            continue;
        QStringList& lignes = tables[t.name];
        for (const QVariantList& ligne :
             c.Query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY \"%2\"").arg(t.name, t.idColumn()))) {
            QStringList valeurs;
            for (const QVariant& v : ligne) {
                if (!v.isValid() || v.isNull())
                    valeurs << QStringLiteral("null");
                else if (v.typeId() == QMetaType::Double)
                    valeurs << QStringLiteral("real ") + QString::number(v.toDouble(), 'g', 17);
                else if (v.typeId() == QMetaType::QByteArray)
                    valeurs << QStringLiteral("bytes ") + QString::fromLatin1(v.toByteArray().toHex());
                else if (v.typeId() == QMetaType::QString)
                    valeurs << QStringLiteral("text [") + v.toString() + u']';
                else
                    valeurs << QStringLiteral("int ") + QString::number(v.toLongLong());
            }
            lignes << valeurs.join(QStringLiteral(" | "));
        }
    }
    return tables;
}

inline QStringList FichiersDe(const QString& dossier)
{
    return QDir(dossier).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The program's address of a database of the run's server (a socket folder).
inline QString Adresse(const QString& conninfo)
{
    const auto champ = [&](const char* nom) {
        return QRegularExpression(QStringLiteral("\\b%1=(\\S+)").arg(QLatin1String(nom)))
            .match(conninfo)
            .captured(1);
    };
    return QStringLiteral("postgresql://%1@/%2?host=%3&port=%4")
        .arg(champ("user"), champ("dbname"), champ("host"), champ("port"));
}

// The same database as another role.
inline QString En(const QString& adresse, const QString& role)
{
    auto a = adodb::ReadServerAddress(adresse);
    a->user = role;
    return adodb::WriteServerAddress(*a);
}

class Copie : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        VADU_EXIGE_POSTGRESQL();
        exemple = folder->file(QStringLiteral("exemple.mdb"));
        testsupport::CopieBaseExemple(*folder, exemple);
        base = Adresse(testsupport::ServeurPg::Commun().nouvelleBase(QStringLiteral("copie")));
        ASSERT_FALSE(base.endsWith(QStringLiteral("port=")))
            << testsupport::ServeurPg::Commun().raison().toStdString();
        serveur.Open(base);
    }

    // Values the engines write each in their own way, in rows of the sample.
    void ValeursDifficiles()
    {
        adodb::Connection c;
        c.Open(exemple);
        QByteArray octets;
        for (int i = 0; i < 512; ++i)
            octets += char(i);
        const auto premier = [&](const QString& table, const QString& id) {
            return c.Scalar(QStringLiteral("SELECT min(%2) FROM %1").arg(table, id));
        };
        const auto change = [&](const QString& sql, const QVariantList& valeurs = {}) {
            EXPECT_EQ(c.Execute(sql, valeurs), 1) << sql.toStdString();
        };
        change(QStringLiteral("UPDATE Cru SET CruLib = ?, Eff_Chk = -1 WHERE Cru_Id = ?"),
               {QStringLiteral("Château  Œil-de-Perdrix \\ \t x  "), premier("Cru", "Cru_Id")});
        change(QStringLiteral("UPDATE Devise SET Taux = ? WHERE Dev_Id = ?"),
               {0.1 + 0.2, premier("Devise", "Dev_Id")});
        change(QStringLiteral("UPDATE Entree SET Date = ?, PrixUn = ?, MntOri = ? WHERE MvE_Id = ?"),
               {45123.541666666664, 1e-300, 1.0 / 3.0, premier("Entree", "MvE_Id")});
        change(QStringLiteral("UPDATE Etiquet SET EtiImg = ? WHERE Eti_Id = ?"),
               {octets, premier("Etiquet", "Eti_Id")});
        change(QStringLiteral(
            "UPDATE Etiquet SET EtiImg = NULL WHERE Eti_Id = (SELECT max(Eti_Id) FROM Etiquet)"));
        change(QStringLiteral("UPDATE Met SET MetRec = ? WHERE Met_Id = ?"),
               {QStringLiteral("Ligne 1\r\nLigne\t2 \\N \"cité\" ’€\n\n  "), premier("Met", "Met_Id")});
    }

    QStringList TablesServeur() { return adodb::pg::Tables(serveur); }

    // The environment of the program: a user of his own, the settings' language.
    QProcessEnvironment Environnement() const
    {
        QDir().mkpath(maison());
        QProcessEnvironment env = testsupport::EnvironnementUtilisateur(maison(), langue);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (!dossierProgramme.isEmpty())
            env.insert(QStringLiteral("VADU_HOME"), dossierProgramme);
        return env;
    }
    QString maison() const { return folder->file(QStringLiteral("maison")); }

    // The program started to copy, standard input `entree`: its status (-1
    // when it did not end), what it printed.
    int LanceCopie(const QStringList& arguments, QString* sortie = nullptr, QString* erreur = nullptr,
                   const QByteArray& entree = {}) const
    {
        QProcess p;
        p.setProcessEnvironment(Environnement());
        p.start(QStringLiteral(VADU_PROGRAMME), QStringList{QStringLiteral("--copy")} + arguments);
        p.write(entree);
        p.closeWriteChannel();
        if (!p.waitForFinished(120000))
            return -1;
        if (sortie)
            *sortie = QString::fromLocal8Bit(p.readAllStandardOutput());
        if (erreur)
            *erreur = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // The same with a terminal as its standard input: each question, once
    // asked on standard error, answered there as a user types it (a question
    // not asked ends the answers); what the terminal showed back in ecran.
    int LanceCopieAuTerminal(const QStringList& arguments,
                             const QList<std::pair<QString, QByteArray>>& reponses, QString* erreur,
                             QByteArray* ecran) const
    {
        const int maitre = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (maitre < 0 || ::grantpt(maitre) != 0 || ::unlockpt(maitre) != 0)
            return -1;
        const QByteArray esclave = ::ptsname(maitre);
        // Held here too: what the terminal showed stays to be read once the program ends.
        const int tenu = ::open(esclave.constData(), O_RDWR | O_NOCTTY);
        QProcess p;
        p.setProcessEnvironment(Environnement());
        p.setStandardInputFile(QFile::decodeName(esclave));
        p.setReadChannel(QProcess::StandardError);
        p.start(QStringLiteral(VADU_PROGRAMME), QStringList{QStringLiteral("--copy")} + arguments);
        qsizetype depuis = 0;
        for (const auto& [question, reponse] : reponses) {
            qsizetype ou = -1;
            while ((ou = erreur->indexOf(question, depuis)) < 0 && p.waitForReadyRead(120000))
                *erreur += QString::fromLocal8Bit(p.readAllStandardError());
            if (ou < 0)
                break;
            depuis = ou + question.size();
            const QByteArray ligne = reponse + '\n';
            EXPECT_EQ(::write(maitre, ligne.constData(), size_t(ligne.size())), ligne.size());
        }
        const bool fini = p.state() == QProcess::NotRunning || p.waitForFinished(120000);
        *erreur += QString::fromLocal8Bit(p.readAllStandardError());
        ::fcntl(maitre, F_SETFL, O_NONBLOCK);
        char octets[4096];
        for (ssize_t n; (n = ::read(maitre, octets, sizeof octets)) > 0;)
            ecran->append(octets, qsizetype(n));
        ::close(tenu);
        ::close(maitre);
        return fini && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    QString langue;            // of the program's settings
    QString dossierProgramme;  // another program folder than the test's

    QString exemple;
    QString base;
    adodb::pg::Connection serveur;
};

}  // namespace copietest
