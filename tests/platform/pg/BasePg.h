#pragma once
// A test on a database of its own on the run's server, open on cnx.
#include <gtest/gtest.h>

#include <functional>

#include "ServeurPg.h"
#include "db/Schema.h"
#include "platform/adodb/Engine.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/Schema.h"
#include "platform/vb/Error.h"

// The cellar's tables and keys made on cnx, as a copy to the server makes them.
inline void CreeTablesCave(adodb::pg::Connection& cnx)
{
    std::vector<adodb::TableSpec> tables;
    for (const db::TableDef& t : db::tableDefs())
        if (!t.frontTable)
            tables.push_back(t.catalogue());
    std::vector<adodb::ForeignKeySpec> keys;
    for (const db::KeyDef& k : db::keyDefs())
        keys.push_back(k.catalogue());
    adodb::pg::CreateSchema(cnx, tables, keys);
}

// The fault of the error f raises; None when it raises none.
inline adodb::Fault FauteDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const vb::Error& e) {
        return adodb::FaultOf(e);
    }
    return adodb::Fault::None;
}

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
