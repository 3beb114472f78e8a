#pragma once
// A test on a database of its own on the run's server, open on cnx.
#include <gtest/gtest.h>

#include "ServeurPg.h"
#include "platform/adodb/pg/Connection.h"

class BasePg : public ::testing::Test {
protected:
    void SetUp() override
    {
        VADU_EXIGE_POSTGRESQL();
        auto& serveur = testsupport::ServeurPg::Commun();
        base = serveur.nouvelleBase(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()));
        ASSERT_FALSE(base.isEmpty()) << serveur.raison().toStdString();
        cnx.Open(base);
    }
    // True when the test goes on past SetUp (a server, a database).
    bool pret() const { return cnx.IsOpen(); }

    // The kind of the error f raises; a failure when it raises none.
    template <class F> adodb::pg::ErrorKind kindOf(F f)
    {
        try {
            f();
        } catch (const adodb::pg::Error& e) {
            return e.kind;
        }
        ADD_FAILURE() << "no error";
        return adodb::pg::ErrorKind::Other;
    }

    QString base;
    adodb::pg::Connection cnx;
};
