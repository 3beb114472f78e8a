// Why a login to a server failed, in the kinds the program words for the user.
#include <gtest/gtest.h>

#include "ServeurRefusant.h"
#include "platform/adodb/pg/Login.h"

using namespace adodb::pg;

// Told apart by the server's SQLSTATE and the check of its that refused,
// whatever language it speaks (no connection free: which limit, by that
// check, else by the server's English words): a server that refuses every
// login as told.
TEST(LoginPg, EachRefusalIsToldApartWhateverTheServersLanguage)
{
    const struct {
        const char* etat;
        const char* texte;
        const char* fonction;  // "": a server that names no place in its code
        const char* sslmode;
        LoginFailure echec;
        ConnectionLimit limite = ConnectionLimit::None;
    } cas[] = {
        {"28P01", "authentification par mot de passe échouée pour l'utilisateur « lea »", "auth_failed",
         "disable", LoginFailure::WrongPassword},
        // The host rules refuse before the user is looked at, without encryption or not.
        {"28000",
         "aucune entrée dans pg_hba.conf pour l'hôte « 127.0.0.1 », utilisateur « lea », "
         "base de données « cave », sans chiffrement",
         "ClientAuthentication", "disable", LoginFailure::HostRules},
        {"28000", "pg_hba.conf rejects connection for host \"127.0.0.1\", user \"lea\", database \"cave\"",
         "", "prefer", LoginFailure::HostRules},
        {"28000", "le rôle « lea » n'existe pas", "InitializeSessionUserId", "disable",
         LoginFailure::Refused},
        {"28000", "role \"lea\" is not permitted to log in", "", "disable", LoginFailure::Refused},
        {"3D000", "la base de données « cave » n'existe pas", "InitPostgres", "disable",
         LoginFailure::NoDatabase},
        {"57P03", "le système de bases de données se lance", "ProcessStartupPacket", "disable",
         LoginFailure::Starting},
        {"57P03", "the database system is shutting down", "ProcessStartupPacket", "prefer",
         LoginFailure::Starting},
        {"53300", "désolé, trop de clients sont déjà connectés", "InitProcess", "disable",
         LoginFailure::TooMany, ConnectionLimit::Server},
        {"53300", "remaining connection slots are reserved for non-replication superuser connections",
         "InitPostgres", "disable", LoginFailure::TooMany, ConnectionLimit::Server},
        {"53300", "trop de connexions pour la base de données « cave »", "CheckMyDatabase", "disable",
         LoginFailure::TooMany, ConnectionLimit::Database},
        {"53300", "too many connections for database \"cave\"", "", "disable", LoginFailure::TooMany,
         ConnectionLimit::Database},
        {"53300", "trop de connexions pour le rôle « lea »", "InitializeSessionUserId", "disable",
         LoginFailure::TooMany, ConnectionLimit::Role},
        {"53300", "too many connections for role \"lea\"", "", "prefer", LoginFailure::TooMany,
         ConnectionLimit::Role},
        {"42501", "droit refusé pour la base de données « cave »", "CheckMyDatabase", "disable",
         LoginFailure::Other},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.texte) + " / " + c.sslmode);
        const QString texte = QString::fromUtf8(c.texte);
        testsupport::ServeurRefusant serveur(c.etat, texte, c.fonction);
        ASSERT_NE(serveur.port(), 0);
        const LoginCheck essai = CheckLogin(serveur.adresse(c.sslmode), QString());
        EXPECT_EQ(essai.failure, c.echec);
        EXPECT_EQ(essai.limit, c.limite);
        EXPECT_EQ(essai.sqlState, QLatin1String(c.etat));
        // The server's words for the details, without its place in its code.
        EXPECT_TRUE(essai.message.contains(texte)) << essai.message.toStdString();
        EXPECT_FALSE(essai.message.contains(QLatin1String("LOCATION"))) << essai.message.toStdString();
        // Encryption turned off by the address, not only missing on the server.
        EXPECT_EQ(essai.unencrypted, qstrcmp(c.sslmode, "disable") == 0);
    }
}
